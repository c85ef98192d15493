#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/services/ICredentialStore.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

// Secrets in memory. Answers at once unless deferred; a request is carried out when it is answered,
// so `failing` counts at that moment.
class FakeCredentialStore : public engine::ICredentialStore {
public:
    FakeCallLog calls;               // "Get", "Set", "Remove"
    std::vector<std::string> keys;   // the key of each call
    std::map<std::string, std::string> secrets;
    bool failing = false;
    std::string failureText = "credential store unavailable";
    bool deferred = false;

    std::size_t PendingCount() const { return pending.size(); }
    // Answers the deferred requests in call order (also those made meanwhile); gives how many.
    std::size_t CompletePending();

    void Get(const std::string& key, Callback done) override;
    void Set(const std::string& key, const std::string& secret, Callback done) override;
    void Remove(const std::string& key, Callback done) override;

private:
    void Submit(std::function<Result()> work, Callback done);

    struct Request {
        std::function<Result()> work;
        Callback done;
    };
    std::deque<Request> pending;
};

}  // namespace tarvisk::testing
