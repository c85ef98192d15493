#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvisk::engine {

struct PermissionResult {
    std::string permission;  // "android.permission.CAMERA"
    bool granted = false;
};

// Runtime permissions of the platform.
class IPermissions {
public:
    // One result per requested permission, in request order; runs on the main loop.
    using Callback = std::function<void(const std::vector<PermissionResult>& results)>;

    virtual ~IPermissions() = default;

    // The platform's API level; 0 when it cannot be read.
    virtual std::int32_t ApiLevel() = 0;
    virtual bool IsGranted(const std::string& permission) = 0;
    // Asks the user for those not granted yet. Platforms without runtime permissions grant all.
    virtual void Request(const std::vector<std::string>& permissions, Callback done) = 0;
};

}  // namespace tarvisk::engine
