#include "frontend/services/DesktopPermissions.h"

namespace tarvisk::frontend {

std::int32_t DesktopPermissions::ApiLevel() { return 0; }

bool DesktopPermissions::IsGranted(const std::string&) { return true; }

void DesktopPermissions::Request(const std::vector<std::string>& permissions, Callback done) {
    if (!done) return;
    std::vector<engine::PermissionResult> results;
    results.reserve(permissions.size());
    for (const std::string& permission : permissions) results.push_back({permission, true});
    done(results);
}

}  // namespace tarvisk::frontend
