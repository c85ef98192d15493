#include "support/FakePermissions.h"

namespace tarvisk::testing {

std::size_t FakePermissions::AnswerPending() {
    std::size_t answered = 0;
    while (!pending.empty()) {
        Waiting waiting = std::move(pending.front());
        pending.pop_front();
        std::vector<engine::PermissionResult> results;
        for (const auto& permission : waiting.permissions) {
            if (userGrants.count(permission)) granted.insert(permission);
            results.push_back({permission, granted.count(permission) > 0});
        }
        if (waiting.done) waiting.done(results);
        ++answered;
    }
    return answered;
}

std::int32_t FakePermissions::ApiLevel() {
    calls.Record("ApiLevel");
    return apiLevel;
}

bool FakePermissions::IsGranted(const std::string& permission) {
    calls.Record("IsGranted");
    return granted.count(permission) > 0;
}

void FakePermissions::Request(const std::vector<std::string>& permissions, Callback done) {
    calls.Record("Request");
    requests.push_back(permissions);
    pending.push_back({permissions, std::move(done)});
}

}  // namespace tarvisk::testing
