#pragma once

#include <string>

namespace tarvisk::engine {

// The host's calls back into the update manager. They arrive on a host thread: store and apply next frame.
class IHostBridgeListener {
public:
    virtual ~IHostBridgeListener() = default;

    virtual void updateAvailableHandler() = 0;
    // The download progress in percent, as the host's text (it may not parse as a number).
    virtual void updateProgressHandler(const std::string& percent) = 0;
    virtual void updateFinishedHandler() = 0;
};

}  // namespace tarvisk::engine
