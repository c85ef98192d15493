#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tarvisk::engine {

// The platform's protected store for secrets, by key. Every request ends in exactly one call of its
// callback on the main loop; a store may answer before the request returns. Secrets never go to the log.
class ICredentialStore {
public:
    enum class Status : std::int32_t { Ok = 0, NotFound = 1, Failed = 2 };

    struct Result {
        Status status = Status::Failed;
        std::string secret;  // Get only
        std::string error;   // Failed only: the store's failure text, free of the secret
    };

    using Callback = std::function<void(const Result& result)>;

    virtual ~ICredentialStore() = default;

    virtual void Get(const std::string& key, Callback done) = 0;
    virtual void Set(const std::string& key, const std::string& secret, Callback done) = 0;
    // Removing a key that is not there gives NotFound.
    virtual void Remove(const std::string& key, Callback done) = 0;
};

}  // namespace tarvisk::engine
