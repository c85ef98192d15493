#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/IUsbCameraManager.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

// Records camera calls by the host's names and hands out a frame the test sets.
class FakeUsbCameraManager : public engine::IUsbCameraManager {
public:
    struct Flip {
        bool horizontal = false;
        bool vertical = false;
        friend bool operator==(const Flip&, const Flip&) = default;
    };

    FakeCallLog calls;

    // A full-size frame of one RGB 5-6-5 colour.
    static std::vector<std::uint8_t> SolidFrame(std::uint16_t rgb565);

    // Answer of GetCameraFrame; empty unless set.
    void SetFrame(std::vector<std::uint8_t> frame);
    void SetResolutions(std::vector<std::string> resolutions);
    std::vector<Flip> Flips() const;
    // The index of each GetSupportedResolution, in order.
    std::vector<std::int32_t> ResolutionIndices() const;
    bool IsCreated() const;
    bool IsRecording() const;
    // Gives false when no callback is set.
    bool EmitFrame(const std::vector<std::uint8_t>& frame);

    void Create() override;
    void Destroy() override;
    std::vector<std::uint8_t> GetCameraFrame() override;
    void SetImageFlip(bool horizontal, bool vertical) override;
    void StartRecording() override;
    void StopRecording() override;
    std::int32_t GetSupportedResolutionSize() override;
    std::string GetSupportedResolution(std::int32_t index) override;
    void SetFrameCallback(FrameCallback callback) override;

private:
    mutable std::mutex mutex;
    std::vector<std::uint8_t> frame;
    std::vector<std::string> resolutions;
    std::vector<Flip> flips;
    std::vector<std::int32_t> resolutionIndices;
    bool created = false;
    bool recording = false;
    FrameCallback frameCallback;
};

}  // namespace tarvisk::testing
