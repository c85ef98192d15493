#include "support/FakeUsbCameraManager.h"

namespace tarvisk::testing {

std::vector<std::uint8_t> FakeUsbCameraManager::SolidFrame(std::uint16_t rgb565) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(frameBytes));
    // Little-endian, as the host's byte array comes.
    for (std::size_t i = 0; i < pixels.size(); i += 2) {
        pixels[i] = static_cast<std::uint8_t>(rgb565 & 0xFF);
        pixels[i + 1] = static_cast<std::uint8_t>(rgb565 >> 8);
    }
    return pixels;
}

void FakeUsbCameraManager::SetFrame(std::vector<std::uint8_t> newFrame) {
    std::lock_guard lock(mutex);
    frame = std::move(newFrame);
}

void FakeUsbCameraManager::SetResolutions(std::vector<std::string> newResolutions) {
    std::lock_guard lock(mutex);
    resolutions = std::move(newResolutions);
}

std::vector<FakeUsbCameraManager::Flip> FakeUsbCameraManager::Flips() const {
    std::lock_guard lock(mutex);
    return flips;
}

std::vector<std::int32_t> FakeUsbCameraManager::ResolutionIndices() const {
    std::lock_guard lock(mutex);
    return resolutionIndices;
}

bool FakeUsbCameraManager::IsCreated() const {
    std::lock_guard lock(mutex);
    return created;
}

bool FakeUsbCameraManager::IsRecording() const {
    std::lock_guard lock(mutex);
    return recording;
}

bool FakeUsbCameraManager::EmitFrame(const std::vector<std::uint8_t>& newFrame) {
    FrameCallback callback;
    {
        std::lock_guard lock(mutex);
        callback = frameCallback;
    }
    if (callback) callback(newFrame);
    return static_cast<bool>(callback);
}

void FakeUsbCameraManager::Create() {
    calls.Record(Op::create);
    std::lock_guard lock(mutex);
    created = true;
}

void FakeUsbCameraManager::Destroy() {
    calls.Record(Op::destroy);
    std::lock_guard lock(mutex);
    created = false;
}

std::vector<std::uint8_t> FakeUsbCameraManager::GetCameraFrame() {
    calls.Record(Op::getCameraFrame);
    std::lock_guard lock(mutex);
    return frame;
}

void FakeUsbCameraManager::SetImageFlip(bool horizontal, bool vertical) {
    calls.Record(Op::setImageFlip);
    std::lock_guard lock(mutex);
    flips.push_back({horizontal, vertical});
}

void FakeUsbCameraManager::StartRecording() {
    calls.Record(Op::startRecording);
    std::lock_guard lock(mutex);
    recording = true;
}

void FakeUsbCameraManager::StopRecording() {
    calls.Record(Op::stopRecording);
    std::lock_guard lock(mutex);
    recording = false;
}

std::int32_t FakeUsbCameraManager::GetSupportedResolutionSize() {
    calls.Record(Op::getSupportedResolutionSize);
    std::lock_guard lock(mutex);
    return static_cast<std::int32_t>(resolutions.size());
}

std::string FakeUsbCameraManager::GetSupportedResolution(std::int32_t index) {
    calls.Record(Op::getSupportedResolution);
    std::lock_guard lock(mutex);
    resolutionIndices.push_back(index);
    if (index < 0 || static_cast<std::size_t>(index) >= resolutions.size()) return {};
    return resolutions[static_cast<std::size_t>(index)];
}

void FakeUsbCameraManager::SetFrameCallback(FrameCallback callback) {
    std::lock_guard lock(mutex);
    frameCallback = std::move(callback);
}

}  // namespace tarvisk::testing
