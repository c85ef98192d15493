#include "mapview/panels/CameraView.h"

#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/services/IUsbCameraManager.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/RibbonButton.h"
#include "ui/UIElementDragger.h"

#include <string>
#include <utility>

namespace tarvisk {
namespace {

std::mutex frameMutex;
std::shared_ptr<const std::vector<std::uint8_t>> shownFrame;
std::uint64_t shownVersion = 0;

}  // namespace

CameraView::CameraView(engine::Control& parent, Settings& settings, engine::IUsbCameraManager* manager)
    : settings(settings), usbCamManager(manager),
      emptyFrame(std::make_shared<const std::vector<std::uint8_t>>(FRAME_SIZE, std::uint8_t{0})) {
    viewPanel = &parent.Add<engine::Panel>(rootName);
    display = &viewPanel->Add<engine::Image>("Display");
    dragHandle = &viewPanel->Add<engine::Button>("DragHandle");
    noCameraText = &LangResolver::AddLabel(*viewPanel, "NoCameraText", "camera_no_picture", "No camera picture");
    maximizeButton = &viewPanel->Add<engine::Button>("MaximizeButton");
    minimizeButton = &viewPanel->Add<engine::Button>("MinimizeButton");
    extendButton = &viewPanel->Add<engine::Button>("ExtendButton");
    shrinkButton = &viewPanel->Add<engine::Button>("ShrinkButton");
    auto& horizontalButton = viewPanel->Add<engine::Button>("HorizontalFlipButton");
    auto& verticalButton = viewPanel->Add<engine::Button>("VerticalFlipButton");
    startRecordButton = &viewPanel->Add<engine::Button>("StartRecordButton");
    stopRecordButton = &viewPanel->Add<engine::Button>("StopRecordButton");
    auto& closeButton = viewPanel->Add<engine::Button>("CloseButton");
    recordLed = &viewPanel->Add<engine::Image>("RecordLed");
    LangResolver::AddLabel(*startRecordButton, "Caption", "camera_record", "Record");
    LangResolver::AddLabel(*stopRecordButton, "Caption", "camera_stop_record", "Stop");
    LangResolver::AddLabel(horizontalButton, "Caption", "camera_flip_horizontal", "Mirror ↔");
    LangResolver::AddLabel(verticalButton, "Caption", "camera_flip_vertical", "Mirror ↕");
    LangResolver::AddLabel(closeButton, "Caption", "close", "Close");
    recordLed->SetColor(engine::Color(0.85f, 0.1f, 0.1f, 1.0f));

    viewPanel->SetVisible(false);
    minimizeButton->SetVisible(false);
    shrinkButton->SetVisible(false);
    stopRecordButton->SetVisible(false);
    recordLed->SetVisible(false);

    maximizeButton->onClick.AddListener([this] { MaximizeView(); });
    minimizeButton->onClick.AddListener([this] { MinimizeView(); });
    extendButton->onClick.AddListener([this] { ViewExtendToggle(); });
    shrinkButton->onClick.AddListener([this] { ViewExtendToggle(); });
    horizontalButton.onClick.AddListener([this] { HorizontalFlip(); });
    verticalButton.onClick.AddListener([this] { VerticalFlip(); });
    startRecordButton->onClick.AddListener([this] { StartRecord(); });
    stopRecordButton->onClick.AddListener([this] { StopRecord(); });
    closeButton.onClick.AddListener([this] {
        if (active) ToggleFeature();
    });
}

CameraView::~CameraView() = default;

void CameraView::Start() {
    dragger = &node().AddComponent<UIElementDragger>(*dragHandle, *viewPanel);
    if (!usbCamManager) engine::Log::Info("No backend UsbCamManager bridge!");
    if (settings.ArchiveMode()) {
        // A viewed work offers no camera.
        offered = false;
        if (mainBarButton) mainBarButton->SetVisible(false);
        return;
    }
    if (settings.CamHorizontalFlip()) HorizontalFlip();
    if (settings.CamVerticalFlip()) VerticalFlip();
}

void CameraView::Update() {
    if (!active) return;
    std::shared_ptr<const std::vector<std::uint8_t>> frame = emptyFrame;
    if (usbCamManager) {
        std::vector<std::uint8_t> received = usbCamManager->GetCameraFrame();
        // A frame of any other size shows black.
        if (static_cast<std::int32_t>(received.size()) == FRAME_SIZE)
            frame = std::make_shared<const std::vector<std::uint8_t>>(std::move(received));
    }
    noCameraText->SetVisible(frame == emptyFrame);
    Publish(std::move(frame));
}

void CameraView::OnDestroy() {
    if (active) {
        if (usbCamManager) usbCamManager->Destroy();
        StopRecord();
    }
    Publish(nullptr);
    if (viewPanel) viewPanel->Destroy();
    viewPanel = nullptr;
}

void CameraView::Publish(std::shared_ptr<const std::vector<std::uint8_t>> frame) {
    std::lock_guard lock(frameMutex);
    shownFrame = std::move(frame);
    ++shownVersion;
}

std::shared_ptr<const std::vector<std::uint8_t>> CameraView::LatestFrame(std::uint64_t* version) {
    std::lock_guard lock(frameMutex);
    if (version) *version = shownVersion;
    return shownFrame;
}

void CameraView::ToggleFeature() {
    if (!offered) return;
    if (active) {
        viewPanel->SetVisible(false);
        if (ribbon) ribbon->SetInactive();
        if (usbCamManager) usbCamManager->Destroy();
        StopRecord();
        anchoredPosition = {};
        viewPanel->SetLocalPosition({});
        Publish(nullptr);
    } else {
        MinimizeView();
        viewPanel->SetVisible(true);
        if (mainBarButton) {
            if (!ribbon) ribbon = std::make_unique<RibbonButton>(*mainBarButton);
            ribbon->SetActive();
        }
        if (usbCamManager) usbCamManager->Create();
        noCameraText->SetVisible(true);
    }
    active = !active;
}

void CameraView::MinimizeView() {
    maximized = false;
    shrinkButton->SetVisible(minimizeExtended);
    extendButton->SetVisible(!minimizeExtended);
    maximizeButton->SetVisible(true);
    minimizeButton->SetVisible(false);
    viewPanel->SetLocalPosition(anchoredPosition);
    dragHandle->SetVisible(true);
}

void CameraView::MaximizeView() {
    maximized = true;
    shrinkButton->SetVisible(false);
    extendButton->SetVisible(false);
    maximizeButton->SetVisible(false);
    minimizeButton->SetVisible(true);
    anchoredPosition = viewPanel->localPosition();
    viewPanel->SetLocalPosition({});
    // The whole screen is not dragged about.
    if (dragger) dragger->OnPointerUp();
    dragHandle->SetVisible(false);
}

void CameraView::ViewExtendToggle() {
    anchoredPosition = viewPanel->localPosition();
    minimizeExtended = !minimizeExtended;
    MinimizeView();
}

// The host mirrors at the source: the frames it hands out come mirrored already, so the view does not
// turn its picture as well (which would undo the mirroring on screen).
void CameraView::HorizontalFlip() {
    horizontalFlip = !horizontalFlip;
    SetCameraFlip();
}

void CameraView::VerticalFlip() {
    verticalFlip = !verticalFlip;
    SetCameraFlip();
}

void CameraView::SetCameraFlip() {
    if (usbCamManager) usbCamManager->SetImageFlip(horizontalFlip, verticalFlip);
}

void CameraView::StartRecord() {
    startRecordButton->SetVisible(false);
    stopRecordButton->SetVisible(true);
    recordLed->SetVisible(true);
    recording = true;
    if (usbCamManager) usbCamManager->StartRecording();
}

void CameraView::StopRecord() {
    startRecordButton->SetVisible(true);
    stopRecordButton->SetVisible(false);
    recordLed->SetVisible(false);
    const bool wasRecording = recording;
    recording = false;
    if (usbCamManager && wasRecording) usbCamManager->StopRecording();
}

void CameraView::PrintSupportedResolutions() {
    if (!usbCamManager) return;
    engine::Log::Info("Supported resolutions:");
    const std::int32_t count = usbCamManager->GetSupportedResolutionSize();
    for (std::int32_t i = 0; i < count; ++i) engine::Log::Info(usbCamManager->GetSupportedResolution(i));
}

}  // namespace tarvisk
