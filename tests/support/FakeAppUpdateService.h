#pragma once

#include <deque>
#include <string>

#include "engine/services/IAppUpdateService.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

// Update-information requests wait until the test answers the oldest one.
class FakeAppUpdateService : public engine::IAppUpdateService {
public:
    FakeCallLog calls;  // "GetAppUpdateInfo", "StartImmediateUpdate"

    std::size_t PendingCount() const { return pending.size(); }
    // Each gives false when no request waits.
    bool AnswerInfo(const engine::AppUpdateInfo& info);
    bool AnswerError(const std::string& errorName);

    void GetAppUpdateInfo(InfoCallback onInfo, ErrorCallback onError) override;
    void StartImmediateUpdate() override;

private:
    struct Waiting {
        InfoCallback onInfo;
        ErrorCallback onError;
    };
    std::deque<Waiting> pending;
};

}  // namespace tarvisk::testing
