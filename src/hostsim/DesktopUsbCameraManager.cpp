#include "hostsim/DesktopUsbCameraManager.h"

#include "engine/log/Log.h"
#include "hostsim/TestPicture.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace tarvisk::hostsim {

DesktopUsbCameraManager::DesktopUsbCameraManager(engine::DataDirectory dataDirectory, const engine::Clock& clock)
    : DesktopUsbCameraManager(std::move(dataDirectory), clock, Options{}) {}

DesktopUsbCameraManager::DesktopUsbCameraManager(engine::DataDirectory dataDirectory, const engine::Clock& clock,
                                                 Options options)
    : dataDirectory(std::move(dataDirectory)), clock(clock), options(options) {
    if (!(this->options.framesPerSecond > 0.0)) this->options.framesPerSecond = 15.0;
}

DesktopUsbCameraManager::~DesktopUsbCameraManager() {
    Destroy();
    std::lock_guard lock(mutex);
    StopRecordingLocked();
}

void DesktopUsbCameraManager::Create() {
    {
        std::lock_guard lock(mutex);
        if (created) return;
        created = true;
        latestIndex = -1;
    }
    if (options.ownThread) {
        {
            std::lock_guard lock(threadMutex);
            quit = false;
        }
        thread = std::thread([this] { Run(); });
    }
}

void DesktopUsbCameraManager::Destroy() {
    {
        std::lock_guard lock(threadMutex);
        quit = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    std::lock_guard lock(mutex);
    created = false;
    latest.clear();
    latestIndex = -1;
}

void DesktopUsbCameraManager::Run() {
    const auto period = std::chrono::duration<double>(1.0 / options.framesPerSecond);
    std::unique_lock lock(threadMutex);
    while (!quit) {
        lock.unlock();
        Pump();
        lock.lock();
        wake.wait_for(lock, period, [this] { return quit; });
    }
}

void DesktopUsbCameraManager::Pump() {
    FrameCallback deliver;
    std::vector<std::uint8_t> frame;
    {
        std::lock_guard lock(mutex);
        if (!created) return;
        const auto index = static_cast<std::int64_t>(std::floor(clock.Now() * options.framesPerSecond));
        const bool isNew = index != latestIndex;
        if (isNew || flipHorizontal != latestFlipHorizontal || flipVertical != latestFlipVertical) {
            TestPicture::Render(index, flipHorizontal, flipVertical, latest);
            latestIndex = index;
            latestFlipHorizontal = flipHorizontal;
            latestFlipVertical = flipVertical;
        }
        if (!isNew) return;
        if (recording.is_open()) RecordLocked();
        if (callback) {
            deliver = callback;
            frame = latest;
        }
    }
    // Outside the lock: the callback may call back in.
    if (deliver) deliver(frame);
}

void DesktopUsbCameraManager::RecordLocked() {
    const auto frameBytes = static_cast<std::uint64_t>(latest.size());
    if ((static_cast<std::uint64_t>(recordedFrames) + 1) * frameBytes > options.maxRecordingBytes) {
        engine::Log::Warning("UsbCamera: " + recordingPath.filename().string() + " has reached its limit of " +
                             std::to_string(options.maxRecordingBytes >> 20) + " MiB");
        StopRecordingLocked();
        return;
    }
    recording.write(reinterpret_cast<const char*>(latest.data()), static_cast<std::streamsize>(latest.size()));
    recording.flush();
    if (!recording) {
        // A partly written frame is cut off, so that the file stays whole frames.
        engine::Log::Warning("UsbCamera: cannot write to " + recordingPath.string() + ", recording stopped");
        recording = std::ofstream();
        std::error_code ec;
        std::filesystem::resize_file(recordingPath, static_cast<std::uint64_t>(recordedFrames) * frameBytes, ec);
        engine::Log::Info("UsbCamera: recording stopped after " + std::to_string(recordedFrames) + " frames");
        return;
    }
    ++recordedFrames;
}

std::vector<std::uint8_t> DesktopUsbCameraManager::GetCameraFrame() {
    Pump();
    std::lock_guard lock(mutex);
    if (!created) return {};
    return latest;
}

void DesktopUsbCameraManager::SetImageFlip(bool horizontal, bool vertical) {
    std::lock_guard lock(mutex);
    flipHorizontal = horizontal;
    flipVertical = vertical;
}

void DesktopUsbCameraManager::StartRecording() {
    std::lock_guard lock(mutex);
    if (recording.is_open()) return;
    if (auto made = dataDirectory.EnsureFolder(recordingFolder); !made) {
        engine::Log::Warning("UsbCamera: cannot record: " + made.error);
        return;
    }
    std::filesystem::path path;
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "recording-%04d.rgb565", n);
        path = dataDirectory.Resolve(std::filesystem::path(recordingFolder) / name);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) break;
    }
    recording.open(path, std::ios::binary | std::ios::trunc);
    if (!recording) {
        engine::Log::Warning("UsbCamera: cannot record to " + path.string());
        recording = std::ofstream();
        return;
    }
    recordingPath = path;
    recordedFrames = 0;
    engine::Log::Info("UsbCamera: recording to " + path.string());
}

void DesktopUsbCameraManager::StopRecording() {
    std::lock_guard lock(mutex);
    StopRecordingLocked();
}

void DesktopUsbCameraManager::StopRecordingLocked() {
    if (!recording.is_open()) return;
    recording.close();
    engine::Log::Info("UsbCamera: recording stopped after " + std::to_string(recordedFrames) + " frames");
}

std::filesystem::path DesktopUsbCameraManager::RecordingPath() const {
    std::lock_guard lock(mutex);
    return recordingPath;
}

std::int64_t DesktopUsbCameraManager::RecordedFrames() const {
    std::lock_guard lock(mutex);
    return recordedFrames;
}

std::int32_t DesktopUsbCameraManager::GetSupportedResolutionSize() {
    return 1;
}

std::string DesktopUsbCameraManager::GetSupportedResolution(std::int32_t index) {
    return index == 0 ? "1280x720" : "";
}

void DesktopUsbCameraManager::SetFrameCallback(FrameCallback newCallback) {
    std::lock_guard lock(mutex);
    callback = std::move(newCallback);
}

}  // namespace tarvisk::hostsim
