#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class IUsbCameraManager;
class Image;
class Panel;
class Text;
}  // namespace engine

class RibbonButton;
class Settings;
class UIElementDragger;

// The USB camera's live picture in a floating panel over the work view: moved by dragging, two small
// sizes or the whole screen, mirrored, recorded. The host's camera manager does the capturing, the
// mirroring (at the source, so that recordings are mirrored too) and the recording; the view shows the
// frames and forwards the commands.
//
// Controls, under the parent given (the canvas), all under "CameraView": the image "Display" (the
// picture, drawn by the front end from LatestFrame), the button "DragHandle" over it, the text
// "NoCameraText" (shown while there is no picture), the buttons "MaximizeButton", "MinimizeButton",
// "ExtendButton", "ShrinkButton", "HorizontalFlipButton", "VerticalFlipButton", "StartRecordButton",
// "StopRecordButton", "CloseButton", and the image "RecordLed". The panel's size follows from which
// size buttons are shown: ExtendButton shown → minimised (480 × 270), ShrinkButton shown → minimised and
// extended (640 × 360), MinimizeButton shown → the whole screen. Its place when minimised is its
// presentation shift from the top-left corner (Control::localPosition).
class CameraView : public engine::Behaviour {
public:
    static constexpr const char* rootName = "CameraView";
    static constexpr std::int32_t FRAME_WIDTH = 1280;
    static constexpr std::int32_t FRAME_HEIGHT = 720;
    static constexpr std::int32_t FRAME_SIZE = FRAME_WIDTH * FRAME_HEIGHT * 2;
    static constexpr engine::Vector2 MINIMIZE_VIEW1_SIZE{480.0f, 270.0f};
    static constexpr engine::Vector2 MINIMIZE_VIEW2_SIZE{640.0f, 360.0f};

    // `manager` may be null (a host without a camera); `parent` and `settings` must outlive the node.
    CameraView(engine::Control& parent, Settings& settings, engine::IUsbCameraManager* manager);
    ~CameraView() override;

    // The main bar's camera button, marked while the view is open; may be missing.
    engine::Control* mainBarButton = nullptr;

    bool active = false;
    bool minimizeExtended = false;
    engine::Vector2 anchoredPosition;
    bool horizontalFlip = false;
    bool verticalFlip = false;
    bool recording = false;

    void ToggleFeature();
    void MaximizeView();
    void MinimizeView();
    void ViewExtendToggle();
    void HorizontalFlip();
    void VerticalFlip();
    void StartRecord();
    void StopRecord();
    void PrintSupportedResolutions();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The picture last shown (RGB 5-6-5, FRAME_WIDTH × FRAME_HEIGHT, low byte first; black when the
    // camera gave none) and a number that grows with every new one. For the front end's drawing thread.
    static std::shared_ptr<const std::vector<std::uint8_t>> LatestFrame(std::uint64_t* version = nullptr);

    engine::Panel* viewPanel = nullptr;
    engine::Image* display = nullptr;
    engine::Button* dragHandle = nullptr;
    engine::Text* noCameraText = nullptr;
    engine::Button* maximizeButton = nullptr;
    engine::Button* minimizeButton = nullptr;
    engine::Button* extendButton = nullptr;
    engine::Button* shrinkButton = nullptr;
    engine::Button* startRecordButton = nullptr;
    engine::Button* stopRecordButton = nullptr;
    engine::Image* recordLed = nullptr;

private:
    void SetCameraFlip();
    void Publish(std::shared_ptr<const std::vector<std::uint8_t>> frame);

    Settings& settings;
    engine::IUsbCameraManager* usbCamManager = nullptr;
    std::shared_ptr<const std::vector<std::uint8_t>> emptyFrame;
    std::unique_ptr<RibbonButton> ribbon;
    UIElementDragger* dragger = nullptr;
    bool maximized = false;
    bool offered = true;
};

}  // namespace tarvisk
