#pragma once

#include "backend/IBackendCom.h"
#include "engine/scene/Component.h"
#include "storage/WorkData.h"
#include "vehicle/SerializableUtmObject.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarvisk {

class Actuator;
class AreaOutline;
class Compensator;
class CultivationManager;
class ExcludeManager;
class IBackendLink;
class IWorkFileStore;
class IWorkScreenUi;
class PathManager;
class PointsManager;
class Settings;
class Steering;

// The work screen's controller. It opens the work named in the settings (converting a legacy work to
// the current frame), hands the work's records to their owners, saves the work periodically on a
// save thread, and is the main listener of the backend link: it sends the start-up records when the
// link connects, feeds every position sample into the pose pipeline and the steering controller, and
// turns the devices' states into indicator states and reconnect requests.
//
// Start-up: the work is loaded before the controller registers with the link, and the start-up
// records go out at once if the link is already up by then; they go out once per connection.
//
// Saving: the record is collected on the main loop and handed whole to one save thread, which only
// encodes and writes it; the first frame origin from the backend is saved the same way on the next
// frame. While a work is only viewed (archive mode) nothing is ever saved.
//
// Threads: the IBackendCom calls come from the link's worker threads and only store values, raise
// flags or call the collaborators' worker-thread operations; everything else belongs to the main loop.
class WorkControl : public engine::Behaviour, public IBackendCom {
public:
    static constexpr float defaultAutosaveTime = 300.0f; // seconds
    // A save whose encoding or writing throws is tried this many times in all, this far apart.
    static constexpr int saveAttempts = 3;
    static constexpr std::chrono::milliseconds saveRetryDelay{100};

    // Collaborators, wired when the screen is built; any but `settings` and `backendCom` may be
    // missing (a viewed work has no vehicle, implement or pose input).
    Settings* settings = nullptr;
    IBackendLink* backendCom = nullptr;
    IWorkFileStore* store = nullptr;
    IWorkScreenUi* ui = nullptr;
    Compensator* compensator = nullptr;
    Steering* steering = nullptr;
    Actuator* actuator = nullptr;
    // The guidance lines; while missing, the work's lines are carried unchanged from load to save.
    PathManager* pathManager = nullptr;
    // The coverage record; while missing, the work's coverage is carried unchanged from load to save.
    CultivationManager* cultivationManager = nullptr;
    // The exclusion areas and the points; while missing, the work's records are carried unchanged.
    ExcludeManager* excludeManager = nullptr;
    PointsManager* pointsManager = nullptr;
    // The field areas; while missing, the work's areas are carried unchanged from load to save.
    AreaOutline* areaOutline = nullptr;

    // Sub-path of the open work in the store; absent when no work is open. Set by Start.
    std::optional<std::string> workName;
    // A save is running; set on the main loop, cleared by the save thread.
    std::atomic<bool> savingOngoing{false};
    // The latest save did not write the work (or could not be made at all); set when a save ends,
    // read once savingOngoing is clear. The quit dialog tells the driver.
    std::atomic<bool> lastSaveFailed{false};
    // The settings changed on a worker thread and are written on the next frame.
    std::atomic<bool> shouldSaveSettings{false};

    // The work's frame origin, absent until the work file or the backend supplies one. Any thread.
    std::optional<SerializableUtmObject> GetUtmObject() const;
    // A save is running or the backend's first origin still waits for its save.
    bool isSavingOngoing() const;
    // Starts one background save unless one is running, no work is open or the work is only viewed.
    void SaveProcedure();
    // The save itself, on the save thread: writes `workData`, logs the outcome and ends the save.
    // True when the file holds it.
    bool SaveData(const WorkData& workData);
    // The record to save, collected from the owners of the work's parts. Main loop.
    WorkData CollectWorkData();
    // Loads the open work and hands its parts to their owners; called once by Start.
    void LoadData();
    // Waits for a running save thread to end. Main loop.
    void WaitForSave();
    // Leaves the link, stops the autosave and waits for a running save; also run when destroyed.
    // The link must no longer call in (BackendCom::Disable) or be able to outlive this call's effect.
    void Stop();

    // Start-up, once: reads the settings, loads the work, registers with the link (sending the
    // start-up records if it is up) and starts the autosave timer.
    void Start() override;
    // Applies what the worker calls flagged: the GNSS MAC and the settings write, the origin's save.
    void Update() override;
    void OnDestroy() override;

    // IBackendCom.
    void OnConnected() override;
    void OnDisconnected() override;
    void OnDataStream(const DataStream& dataStream) override;
    void OnGnssStatus(const BTDeviceStatus& devStatus) override;
    void OnImuStatus(const BTDeviceStatus& devStatus) override;
    void OnSteerStatus(const BTDeviceStatus& devStatus) override;
    void OnSwitchStatus(const BTDeviceStatus& devStatus) override;
    void OnUtmStatus(const UtmStatus& utmStatus) override;
    void OnWheelAngle(const WheelAngle& wheelAngle) override;
    void OnSteerMap(const SteerMap& steerMap) override;
    void OnSteerMapCtrl(const SteerMapCtrl& steerMapCtrl) override;
    void OnWheelMotorStatus(const WheelMotorStatus& motorStatus) override;
    void OnImuReading(const ImuReading& imuReading) override;
    void OnTelemetry(const Telemetry& telemetry) override;

private:
    // Sends the start-up records unless they went out on this connection already; with
    // `onlyIfConnected`, only while the link is up.
    void SendStartupRecords(bool onlyIfConnected);
    void MigrateIfLegacy(WorkData& workData);
    void HandOff(const WorkData& workData);
    void KeepUnreadableWork();
    std::string StoredGnssMac() const;
    void ApplyWorkerFlags();

    bool started = false;
    bool stopped = false;
    bool registered = false;
    std::atomic<bool> archiveMode{false};
    // The file could not be read and no copy of it could be kept: it is never written over.
    bool savesBlocked = false;
    // The work is legacy and could not be converted: it is saved in its own frame version
    // (carried.frameVersion), never marked as converted.
    bool frameNotConverted = false;

    mutable std::mutex stateMutex; // utm, gnssMac, macToStore, utmSavePending
    std::optional<SerializableUtmObject> utm;
    std::optional<std::string> gnssMac;    // the latest known GNSS box MAC
    std::optional<std::string> macToStore; // reported on a worker thread, stored on the main loop
    std::atomic<bool> utmSavePending{false};
    // Samples were dropped as unusable: the next usable one is a jump, not travel across the outage.
    std::atomic<bool> samplesDropped{false};

    // Serialises the start-up records and tells whether they went out on the current connection.
    std::mutex linkMutex;
    bool startupSent = false;

    // The work's records that no owner on this screen takes, carried from the load to every save.
    WorkData carried;

    std::thread savingThread;
};

} // namespace tarvisk
