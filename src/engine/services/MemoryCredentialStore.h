#pragma once

#include "engine/services/ICredentialStore.h"

#include <map>
#include <mutex>
#include <string>

namespace tarvisk::engine {

// Secrets kept in memory for the run only, for headless runs without a platform store. Every request
// is answered before it returns, on the caller's thread.
class MemoryCredentialStore final : public ICredentialStore {
public:
    void Get(const std::string& key, Callback done) override;
    void Set(const std::string& key, const std::string& secret, Callback done) override;
    void Remove(const std::string& key, Callback done) override;

private:
    std::mutex mutex;
    std::map<std::string, std::string> secrets;
};

} // namespace tarvisk::engine
