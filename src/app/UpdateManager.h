#pragma once

#include "engine/scene/Component.h"
#include "engine/services/IHostBridgeListener.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class IAppUpdateService;
class IHostBridge;
class Image;
class Panel;
class Text;
}  // namespace engine

// The entry screen's update check, once per run (AppControl::updateChecked): through the app store when
// the app was installed from it, else through the host, which downloads and installs the update itself
// and reports back through the listener calls.
//
// Controls, under the parent given, both hidden at first:
// - "UpdateModal" (blocks taps): the texts "TitleText" and "MessageText", the buttons "AcceptButton" and
//   "RefuseButton", each labelled by its text "Label". Identifiers: update_available_title,
//   update_available_message, update_accept, update_refuse.
// - "DownloadModal" (blocks taps): the text "TitleText" (identifier update_downloading), the image
//   "ProgressCircle" whose fill is the download progress, and the text "ProgressText" with the progress
//   in whole percent ("42%").
//
// Threads: the host's calls come on its own threads; they log, queue the event and the next Update
// applies it on the main loop.
class UpdateManager : public engine::Behaviour, public engine::IHostBridgeListener {
public:
    static constexpr const char* updateModalName = "UpdateModal";
    static constexpr const char* downloadModalName = "DownloadModal";

    // Builds the controls under `parent`, which must outlive this behaviour's node. `updateService`: the
    // app store's update service, null when the platform has none; it must outlive the run.
    UpdateManager(engine::Control& parent, engine::IAppUpdateService* updateService);

    // Registers with the run's host bridge, then checks for an update unless this run did already.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The update dialog's buttons.
    void UpdateAccepted();
    void UpdateRefused();

    // Host threads.
    void updateAvailableHandler() override;
    void updateProgressHandler(const std::string& percent) override;
    void updateFinishedHandler() override;

    // The host's percent text as a number ("42", " 42.5 "); nothing when it is none.
    static std::optional<float> ParsePercent(const std::string& text);

    engine::IAppUpdateService* updateService;
    // The download dialog's progress, 0 … 1.
    float downloadProgress = 0.0f;

    engine::Panel* updateModal = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* refuseButton = nullptr;
    engine::Panel* downloadModal = nullptr;
    engine::Image* progressCircle = nullptr;
    engine::Text* progressText = nullptr;

private:
    enum class HostEvent { Available, Progress, Finished };
    struct PendingEvent {
        HostEvent event;
        float progress = 0.0f;
    };

    void CheckForUpdates();
    void CheckStoreUpdate();
    void SetDownloadProgress(float progress);
    void Queue(PendingEvent event);

    engine::IHostBridge* registeredBridge = nullptr;
    std::mutex pendingMutex;
    std::vector<PendingEvent> pending;
};

}  // namespace tarvisk
