#pragma once

#include "engine/services/IPermissions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvisk::frontend {

// A desktop has no runtime permissions: every permission counts as granted, and a request is answered
// at once, before it returns, with all granted. There is no platform API level to read, so it is 0.
class DesktopPermissions final : public engine::IPermissions {
public:
    std::int32_t ApiLevel() override;
    bool IsGranted(const std::string& permission) override;
    void Request(const std::vector<std::string>& permissions, Callback done) override;
};

}  // namespace tarvisk::frontend
