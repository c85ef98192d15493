/*
 * Leaves the work screen in steps chained through AfterSave: wait for a running save, Save, wait
 * again, then Leave. Leave either goes to the entry screen or, when the save failed, opens a
 * second panel whose buttons restart the chain or skip saving. AfterSave does not block while
 * there is an engine; it polls the controller's savingOngoing flag from a timer. The quitting flag
 * is raised on yes and keeps the chain from being started twice.
 */
#include "storage/panels/QuitWorkModal.h"

#include "app/WorkControl.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Panel.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/DialogControls.h"
#include "ui/BusyIndicator.h"

namespace tarvisk {

QuitWorkModal::QuitWorkModal(engine::Control& parent, Settings& settings) : settings(settings) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "quit_work_question", "Close the work and go back to the start screen?");
    acceptButton = &DialogControls::AddButton(*root, "AcceptButton", "quit_work_yes", "Yes");
    acceptButton->onClick.AddListener([this] { OnAcceptClick(); });
    closeButton = &DialogControls::AddButton(*root, "CloseButton", "quit_work_no", "No");
    closeButton->onClick.AddListener([this] { OnCloseClick(); });

    failedRoot = &DialogControls::AddRoot(parent, failedRootName);
    LangResolver::AddLabel(*failedRoot, "MessageText", "quit_work_save_failed",
                           "The work could not be saved. If you leave now, the changes since the last save are lost.");
    retryButton = &DialogControls::AddButton(*failedRoot, "RetryButton", "quit_work_retry", "Try again");
    retryButton->onClick.AddListener([this] { OnRetryClick(); });
    leaveButton = &DialogControls::AddButton(*failedRoot, "LeaveButton", "quit_work_leave_unsaved", "Leave without saving");
    leaveButton->onClick.AddListener([this] { OnLeaveUnsavedClick(); });
}

// A pending wait step holds this object in its callback, so the timers are cancelled before
// anything is torn down. Without an engine no step was ever scheduled.
void QuitWorkModal::OnDestroy() {
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    // The busy sign lives on a child node and goes with it.
    busyIndicator = nullptr;
    if (root) root->Destroy();
    root = nullptr;
    if (failedRoot) failedRoot->Destroy();
    failedRoot = nullptr;
}

void QuitWorkModal::OnBackButton() {
    if (!quitting) root->SetVisible(true);
}

void QuitWorkModal::HideModal() { root->SetVisible(false); }

bool QuitWorkModal::IsShown() const { return root->IsVisible(); }

void QuitWorkModal::OnCloseClick() { HideModal(); }

// quitting is set before AfterSave because, with no save running, Save and even Leave can run
// inside this call. It stays set afterwards, so the back key is still ignored while the failure
// question is up.
void QuitWorkModal::OnAcceptClick() {
    if (quitting) return;
    quitting = true;
    HideModal();
    ShowBusy();
    AfterSave(&QuitWorkModal::Save);
}

void QuitWorkModal::ShowBusy() {
    if (busyIndicator) return;
    if (engine::ControlTree* tree = root->tree()) {
        engine::Node& busyNode = node().scene().CreateNode(BusyIndicator::templateName, &node());
        busyIndicator = &busyNode.AddComponent<BusyIndicator>(*tree);
        busyIndicator->Init(busyTextIdentifier);
    }
}

// Clearing the pointer lets ShowBusy make a new sign when the save is tried again.
void QuitWorkModal::HideBusy() {
    if (busyIndicator) busyIndicator->Destroy();
    busyIndicator = nullptr;
}

bool QuitWorkModal::IsSaveFailedShown() const { return failedRoot->IsVisible(); }

void QuitWorkModal::OnRetryClick() {
    if (!IsSaveFailedShown()) return;
    // Hiding the panel first makes a second press stop at the check above, so one failure starts
    // one new attempt.
    failedRoot->SetVisible(false);
    engine::Log::Info(retryLogLine);
    ShowBusy();
    AfterSave(&QuitWorkModal::Save);
}

void QuitWorkModal::OnLeaveUnsavedClick() {
    if (!IsSaveFailedShown()) return;
    failedRoot->SetVisible(false);
    engine::Log::Warning(leaveUnsavedLogLine);
    if (goToEntryScreen) goToEntryScreen();
}

bool QuitWorkModal::SaveRunning() const { return workControl && workControl->savingOngoing.load(); }

void QuitWorkModal::AfterSave(void (QuitWorkModal::*next)()) {
    if (!SaveRunning()) {
        (this->*next)();
        return;
    }
    engine::Log::Info(waitLogLine);
    engine::Engine* e = node().scene().engine();
    if (!e) {
        // No frame loop to wait on: the save thread is joined instead.
        workControl->WaitForSave();
        AfterSave(next);
        return;
    }
    e->timers().Schedule(this, waitStep, [this, next] { AfterSave(next); });
}

// Reached through AfterSave, so an earlier save has ended before a new one is started. In archive
// mode, or without a controller, nothing is started and the chain simply moves on to Leave.
void QuitWorkModal::Save() {
    if (workControl && !settings.ArchiveMode()) workControl->SaveProcedure();
    AfterSave(&QuitWorkModal::Leave);
}

// lastSaveFailed is read only here, after the second wait, so it tells of the save just made.
// Archive mode skips it because Save wrote nothing then.
void QuitWorkModal::Leave() {
    // Leaving after a failed save would lose the work without a word: the driver decides.
    if (workControl && !settings.ArchiveMode() && workControl->lastSaveFailed.load()) {
        HideBusy();
        engine::Log::Error(saveFailedLogLine);
        failedRoot->SetVisible(true);
        return;
    }
    if (goToEntryScreen) goToEntryScreen();
}

} // namespace tarvisk
