#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/services/IPermissions.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

// Requests wait until the test answers them as the user would.
class FakePermissions : public engine::IPermissions {
public:
    FakeCallLog calls;                             // "ApiLevel", "IsGranted", "Request"
    std::int32_t apiLevel = 33;
    std::set<std::string> granted;
    std::set<std::string> userGrants;             // what the user allows when asked
    std::vector<std::vector<std::string>> requests;

    std::size_t PendingCount() const { return pending.size(); }
    // Answers the waiting requests in order: granted are those already granted or in userGrants.
    std::size_t AnswerPending();

    std::int32_t ApiLevel() override;
    bool IsGranted(const std::string& permission) override;
    void Request(const std::vector<std::string>& permissions, Callback done) override;

private:
    struct Waiting {
        std::vector<std::string> permissions;
        Callback done;
    };
    std::deque<Waiting> pending;
};

}  // namespace tarvisk::testing
