#include "support/FakeAppUpdateService.h"

namespace tarvisk::testing {

bool FakeAppUpdateService::AnswerInfo(const engine::AppUpdateInfo& info) {
    if (pending.empty()) return false;
    Waiting waiting = std::move(pending.front());
    pending.pop_front();
    if (waiting.onInfo) waiting.onInfo(info);
    return true;
}

bool FakeAppUpdateService::AnswerError(const std::string& errorName) {
    if (pending.empty()) return false;
    Waiting waiting = std::move(pending.front());
    pending.pop_front();
    if (waiting.onError) waiting.onError(errorName);
    return true;
}

void FakeAppUpdateService::GetAppUpdateInfo(InfoCallback onInfo, ErrorCallback onError) {
    calls.Record("GetAppUpdateInfo");
    pending.push_back({std::move(onInfo), std::move(onError)});
}

void FakeAppUpdateService::StartImmediateUpdate() { calls.Record("StartImmediateUpdate"); }

}  // namespace tarvisk::testing
