#include "engine/services/MemoryCredentialStore.h"

#include <utility>

namespace tarvisk::engine {

namespace {

// The lock is released before the callback runs: a callback may make the next request.
void Answer(const ICredentialStore::Callback& done, ICredentialStore::Result result) {
    if (done) done(result);
}

} // namespace

void MemoryCredentialStore::Get(const std::string& key, Callback done) {
    Result result;
    {
        std::lock_guard lock(mutex);
        auto it = secrets.find(key);
        if (it == secrets.end()) result.status = Status::NotFound;
        else result = {Status::Ok, it->second, {}};
    }
    Answer(done, std::move(result));
}

void MemoryCredentialStore::Set(const std::string& key, const std::string& secret, Callback done) {
    {
        std::lock_guard lock(mutex);
        secrets[key] = secret;
    }
    Answer(done, {Status::Ok, {}, {}});
}

void MemoryCredentialStore::Remove(const std::string& key, Callback done) {
    bool removed;
    {
        std::lock_guard lock(mutex);
        removed = secrets.erase(key) > 0;
    }
    Answer(done, {removed ? Status::Ok : Status::NotFound, {}, {}});
}

} // namespace tarvisk::engine
