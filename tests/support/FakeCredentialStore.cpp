#include "support/FakeCredentialStore.h"

namespace tarvisk::testing {

using Status = engine::ICredentialStore::Status;

std::size_t FakeCredentialStore::CompletePending() {
    std::size_t answered = 0;
    while (!pending.empty()) {
        Request request = std::move(pending.front());
        pending.pop_front();
        Result result = request.work();
        if (request.done) request.done(result);
        ++answered;
    }
    return answered;
}

void FakeCredentialStore::Get(const std::string& key, Callback done) {
    calls.Record("Get");
    keys.push_back(key);
    Submit([this, key] {
        auto it = secrets.find(key);
        if (it == secrets.end()) return Result{Status::NotFound, {}, {}};
        return Result{Status::Ok, it->second, {}};
    }, std::move(done));
}

void FakeCredentialStore::Set(const std::string& key, const std::string& secret, Callback done) {
    calls.Record("Set");
    keys.push_back(key);
    Submit([this, key, secret] {
        secrets[key] = secret;
        return Result{Status::Ok, {}, {}};
    }, std::move(done));
}

void FakeCredentialStore::Remove(const std::string& key, Callback done) {
    calls.Record("Remove");
    keys.push_back(key);
    Submit([this, key] {
        return Result{secrets.erase(key) > 0 ? Status::Ok : Status::NotFound, {}, {}};
    }, std::move(done));
}

void FakeCredentialStore::Submit(std::function<Result()> work, Callback done) {
    auto guarded = [this, work = std::move(work)] {
        return failing ? Result{Status::Failed, {}, failureText} : work();
    };
    if (deferred) {
        pending.push_back({std::move(guarded), std::move(done)});
        return;
    }
    Result result = guarded();
    if (done) done(result);
}

}  // namespace tarvisk::testing
