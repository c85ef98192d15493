#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarvisk::engine {

struct AppUpdateInfo {
    bool updateAvailable = false;
    std::int32_t updatePriority = 0;
    std::optional<std::int32_t> stalenessDays;  // none when the store gives none
};

// The app store's in-app update service. Callbacks run on the main loop.
class IAppUpdateService {
public:
    using InfoCallback = std::function<void(const AppUpdateInfo& info)>;
    // errorName: the store's name of its error code.
    using ErrorCallback = std::function<void(const std::string& errorName)>;

    virtual ~IAppUpdateService() = default;

    // Exactly one of the callbacks runs.
    virtual void GetAppUpdateInfo(InfoCallback onInfo, ErrorCallback onError) = 0;
    // Starts the store's immediate (full-screen, blocking) update flow for the update last reported.
    virtual void StartImmediateUpdate() = 0;
};

}  // namespace tarvisk::engine
