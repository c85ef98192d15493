#pragma once

#include "engine/io/DataDirectory.h"
#include "engine/services/IUsbCameraManager.h"
#include "engine/time/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvisk::hostsim {

// The host's USB camera on a desktop: a moving test picture, one frame per 1/framesPerSecond of the
// clock. Recordings go to the data directory's "UsbCamera" folder as raw frames one after another
// (1280 x 720 RGB 5-6-5, low byte first), one file per recording: recording-0001.rgb565, ..., each
// of Options::maxRecordingBytes at most.
class DesktopUsbCameraManager final : public engine::IUsbCameraManager {
public:
    struct Options {
        double framesPerSecond = 15.0;
        // A thread of its own makes frames while the camera is created, for the frame callback.
        // Without it, frames are made when GetCameraFrame or Pump is called.
        bool ownThread = true;
        // A recording ends by itself before it grows past this (a minute of frames is 1.6 GB), and
        // when the disk takes no more.
        std::uint64_t maxRecordingBytes = std::uint64_t{1} << 30;
    };

    static constexpr const char* recordingFolder = "UsbCamera";

    DesktopUsbCameraManager(engine::DataDirectory dataDirectory, const engine::Clock& clock);
    DesktopUsbCameraManager(engine::DataDirectory dataDirectory, const engine::Clock& clock, Options options);
    ~DesktopUsbCameraManager() override;

    // Makes the frame due at the clock's time if it is a new one: it is recorded and handed to the
    // frame callback. Nothing while the camera is not created.
    void Pump();

    // The file of the running recording, or of the last one; empty before the first.
    std::filesystem::path RecordingPath() const;
    std::int64_t RecordedFrames() const;

    void Create() override;
    void Destroy() override;
    // Empty while the camera is not created.
    std::vector<std::uint8_t> GetCameraFrame() override;
    void SetImageFlip(bool horizontal, bool vertical) override;
    void StartRecording() override;
    void StopRecording() override;
    std::int32_t GetSupportedResolutionSize() override;
    std::string GetSupportedResolution(std::int32_t index) override;
    void SetFrameCallback(FrameCallback callback) override;

private:
    void StopRecordingLocked();
    void RecordLocked();
    void Run();

    engine::DataDirectory dataDirectory;
    const engine::Clock& clock;
    Options options;

    mutable std::mutex mutex;
    bool created = false;
    bool flipHorizontal = false;
    bool flipVertical = false;
    std::vector<std::uint8_t> latest;
    std::int64_t latestIndex = -1;
    bool latestFlipHorizontal = false;
    bool latestFlipVertical = false;
    FrameCallback callback;
    std::ofstream recording;
    std::filesystem::path recordingPath;
    std::int64_t recordedFrames = 0;

    std::mutex threadMutex;
    std::condition_variable wake;
    bool quit = false;
    std::thread thread;
};

}  // namespace tarvisk::hostsim
