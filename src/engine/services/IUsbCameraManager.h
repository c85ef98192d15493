#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::engine {

// The host's USB camera manager. Frames are 1280 x 720, RGB 5-6-5, row by row (two bytes a pixel).
// May be called from worker threads.
class IUsbCameraManager {
public:
    struct Op {
        static constexpr std::string_view create = "create";
        static constexpr std::string_view destroy = "destroy";
        static constexpr std::string_view getCameraFrame = "getCameraFrame";
        static constexpr std::string_view setImageFlip = "setImageFlip";
        static constexpr std::string_view startRecording = "startRecording";
        static constexpr std::string_view stopRecording = "stopRecording";
        static constexpr std::string_view getSupportedResolutionSize = "getSupportedResolutionSize";
        static constexpr std::string_view getSupportedResolution = "getSupportedResolution";
    };

    static constexpr std::int32_t frameWidth = 1280;
    static constexpr std::int32_t frameHeight = 720;
    static constexpr std::int32_t frameBytes = frameWidth * frameHeight * 2;

    // Called on the camera's thread with each new frame.
    using FrameCallback = std::function<void(const std::vector<std::uint8_t>& frame)>;

    virtual ~IUsbCameraManager() = default;

    virtual void Create() = 0;
    virtual void Destroy() = 0;
    // The latest frame; any other length than frameBytes means there is none to show.
    virtual std::vector<std::uint8_t> GetCameraFrame() = 0;
    // Mirrors at the source, so recordings are mirrored too.
    virtual void SetImageFlip(bool horizontal, bool vertical) = 0;
    // Records to a file of the host's choosing.
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
    virtual std::int32_t GetSupportedResolutionSize() = 0;
    virtual std::string GetSupportedResolution(std::int32_t index) = 0;

    // An empty callback detaches.
    virtual void SetFrameCallback(FrameCallback callback) = 0;
};

}  // namespace tarvisk::engine
