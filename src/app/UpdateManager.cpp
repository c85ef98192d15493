#include "app/UpdateManager.h"

#include "app/AppControl.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/log/Log.h"
#include "engine/services/IAppUpdateService.h"
#include "engine/services/IHostBridge.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace tarvisk {

using engine::Log;

UpdateManager::UpdateManager(engine::Control& parent, engine::IAppUpdateService* updateService)
    : updateService(updateService) {
    updateModal = &DialogControls::AddRoot(parent, updateModalName);
    LangResolver::AddLabel(*updateModal, "TitleText", "update_available_title", "Update available");
    LangResolver::AddLabel(*updateModal, "MessageText", "update_available_message",
                            "A new version of the application is available. Install it now?");
    acceptButton = &DialogControls::AddButton(*updateModal, "AcceptButton", "update_accept", "Update");
    refuseButton = &DialogControls::AddButton(*updateModal, "RefuseButton", "update_refuse", "Later");

    downloadModal = &DialogControls::AddRoot(parent, downloadModalName);
    LangResolver::AddLabel(*downloadModal, "TitleText", "update_downloading", "Downloading the update...");
    progressCircle = &downloadModal->Add<engine::Image>("ProgressCircle");
    progressText = &downloadModal->Add<engine::Text>("ProgressText");
    SetDownloadProgress(0.0f);

    acceptButton->onClick.AddListener([this] { UpdateAccepted(); });
    refuseButton->onClick.AddListener([this] { UpdateRefused(); });
}

void UpdateManager::Start() {
    // A download started on an earlier visit still reports to the dialog shown now.
    registeredBridge = AppControl::Bridge();
    if (registeredBridge) registeredBridge->SetListener(this);
    if (!AppControl::instance || AppControl::instance->updateChecked) return;
    AppControl::instance->updateChecked = true;
    CheckForUpdates();
}

void UpdateManager::OnDestroy() {
    if (registeredBridge) registeredBridge->SetListener(nullptr);
    registeredBridge = nullptr;
    if (updateModal) updateModal->Destroy();
    if (downloadModal) downloadModal->Destroy();
    updateModal = nullptr;
    downloadModal = nullptr;
}

void UpdateManager::CheckForUpdates() {
    if (AppControl::SupportsStoreUpdate())
        CheckStoreUpdate();
    else
        AppControl::CheckForManualUpdate();
}

void UpdateManager::CheckStoreUpdate() {
    if (AppControl::inAppUpdatePrompted()) {
        Log::Info("already asked for in-app update, skipping...");
        return;
    }
    if (!updateService) return;
    // The answer may come after this screen is gone: it needs nothing of this object.
    engine::IAppUpdateService* service = updateService;
    service->GetAppUpdateInfo(
        [service](const engine::AppUpdateInfo& info) {
            Log::Info("priority: " + std::to_string(info.updatePriority));
            Log::Info("staleness days: " + (info.stalenessDays ? std::to_string(*info.stalenessDays) : std::string()));
            service->StartImmediateUpdate();
            AppControl::setInAppUpdatePrompted(true);
        },
        [](const std::string& errorName) { Log::Error("GetAppUpdateInfo error: " + errorName); });
}

void UpdateManager::UpdateAccepted() {
    Log::Info("Update accepted");
    SetDownloadProgress(0.0f);
    updateModal->SetVisible(false);
    downloadModal->SetVisible(true);
    AppControl::TriggerManualUpdate();
}

void UpdateManager::UpdateRefused() {
    Log::Info("Update refused");
    updateModal->SetVisible(false);
}

void UpdateManager::updateAvailableHandler() {
    Log::Info("Update is available!");
    Queue({HostEvent::Available});
}

void UpdateManager::updateProgressHandler(const std::string& percent) {
    if (auto value = ParsePercent(percent)) Queue({HostEvent::Progress, *value / 100.0f});
}

void UpdateManager::updateFinishedHandler() {
    Log::Info("Update finished because of some reason");
    Queue({HostEvent::Finished});
}

void UpdateManager::Queue(PendingEvent event) {
    std::lock_guard lock(pendingMutex);
    pending.push_back(event);
}

void UpdateManager::Update() {
    std::vector<PendingEvent> events;
    {
        std::lock_guard lock(pendingMutex);
        events.swap(pending);
    }
    for (const PendingEvent& e : events) {
        switch (e.event) {
            case HostEvent::Available: updateModal->SetVisible(true); break;
            case HostEvent::Progress: SetDownloadProgress(e.progress); break;
            case HostEvent::Finished: downloadModal->SetVisible(false); break;
        }
    }
}

void UpdateManager::SetDownloadProgress(float progress) {
    downloadProgress = progress;
    progressCircle->SetFillAmount(progress);
    progressText->SetText(std::to_string(static_cast<int>(std::lround(progressCircle->fillAmount() * 100.0f))) + "%");
}

std::optional<float> UpdateManager::ParsePercent(const std::string& text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    if (begin < end && text[begin] == '+') {
        ++begin;
        if (begin < end && text[begin] == '-') return std::nullopt;
    }
    if (begin == end) return std::nullopt;
    float value = 0.0f;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [stop, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || stop != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace tarvisk
