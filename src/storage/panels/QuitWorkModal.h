#pragma once

#include "app/QuitModal.h"
#include "engine/scene/Component.h"

#include <functional>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
} // namespace engine

class BusyIndicator;
class Settings;
class WorkControl;

// The work screen's answer to the back key: asks whether to leave the work; on yes it shows a busy
// sign, waits for a save that is running, saves the work (never in archive mode), waits for that
// save and goes to the entry screen. The waits go in steps of one second on the engine's timers,
// each logged as waitLogLine. When that save could not write the work, the driver is told so and
// chooses: try the save again, or leave without it (what changed since the last save is lost).
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "QuitWorkModal" (Panel) with
//     "TitleText" (Text, quit_work_question),
//     "AcceptButton" (Button, "Label": quit_work_yes),
//     "CloseButton" (Button, "Label": quit_work_no).
//   "QuitWorkSaveFailed" (Panel, shown when the save at leaving failed) with
//     "MessageText" (Text, quit_work_save_failed),
//     "RetryButton" (Button, "Label": quit_work_retry),
//     "LeaveButton" (Button, "Label": quit_work_leave_unsaved).
// While leaving, the busy sign "BusyIndicator" (ui/BusyIndicator.h, caption quit_work_saving) is shown
// under the canvas, on a child node of this behaviour's node.
class QuitWorkModal : public engine::Behaviour, public QuitModal {
public:
    static constexpr const char* rootName = "QuitWorkModal";
    static constexpr double waitStep = 1.0; // seconds
    static constexpr const char* waitLogLine = "Saving is already ongoing. Wait 1s...";
    static constexpr const char* busyTextIdentifier = "quit_work_saving";
    static constexpr const char* failedRootName = "QuitWorkSaveFailed";
    static constexpr const char* saveFailedLogLine =
        "QuitWorkModal: the work could not be saved; asking the driver to try again or to leave without saving";
    static constexpr const char* retryLogLine = "QuitWorkModal: saving the work again";
    static constexpr const char* leaveUnsavedLogLine =
        "QuitWorkModal: leaving without saving; the changes since the last successful save are lost";

    // Builds the controls under `parent`; `parent` (in a control tree) and `settings` must outlive
    // this behaviour's node.
    QuitWorkModal(engine::Control& parent, Settings& settings);

    // The work screen's controller; wired when the screen is built. Without one nothing is saved.
    WorkControl* workControl = nullptr;
    // Loads the entry screen; set by the application's controller.
    std::function<void()> goToEntryScreen;

    // Shows the question (ignored while leaving).
    void OnBackButton() override;
    void HideModal();
    bool IsShown() const;
    void OnAcceptClick();
    void OnCloseClick();
    // The answers after a failed save.
    void OnRetryClick();
    void OnLeaveUnsavedClick();
    bool IsSaveFailedShown() const;
    // Yes was pressed and the screen is being left.
    bool IsQuitting() const { return quitting; }

    void OnDestroy() override;

    engine::Panel* root = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* closeButton = nullptr;
    engine::Panel* failedRoot = nullptr;
    engine::Button* retryButton = nullptr;
    engine::Button* leaveButton = nullptr;
    BusyIndicator* busyIndicator = nullptr;

private:
    bool SaveRunning() const;
    // Runs `next` once no save runs, checking again every waitStep.
    void AfterSave(void (QuitWorkModal::*next)());
    void Save();
    void Leave();
    void ShowBusy();
    void HideBusy();

    Settings& settings;
    bool quitting = false;
};

} // namespace tarvisk
