#include "app/WorkControl.h"

#include "app/IBackendLink.h"
#include "app/IWorkFileStore.h"
#include "app/IWorkScreenUi.h"
#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "field/ExcludeManager.h"
#include "field/PointsManager.h"
#include "field/AreaOutline.h"
#include "guidance/PathManager.h"
#include "settings/Settings.h"
#include "steering/Steering.h"
#include "storage/WorkDataMigration.h"
#include "vehicle/Compensator.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

namespace tarvisk {

using engine::Log;

namespace {

constexpr std::string_view kConnected = "connected";
constexpr std::string_view kDisconnected = "disconnected";
constexpr std::string_view kDeviceNotFound = "device-not-found";

// Shortest form, independent of the process locale (the front end sets the system's).
std::string ShortestText(float value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

// Metres as written in files (shortest, fixed-point), independent of the process locale.
std::string DoubleText(double value) {
    char text[64];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (r.ec != std::errc()) r = std::to_chars(text, text + sizeof text, value);
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("?");
}

std::string FailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

std::optional<SerializableUtmObject> WorkControl::GetUtmObject() const {
    std::lock_guard lock(stateMutex);
    return utm;
}

bool WorkControl::isSavingOngoing() const { return savingOngoing.load() || utmSavePending.load(); }

void WorkControl::Start() {
    if (started) return;
    started = true;
    archiveMode = settings->ArchiveMode();
    {
        std::lock_guard lock(stateMutex);
        gnssMac = settings->VeltBoxMac();
    }
    workName = settings->WorkFileName();
    if (workName && workName->empty()) workName.reset();

    // Loaded before any event of the link can reach this controller, so that the start-up records
    // carry the work's own origin and a backend origin never lands on a half-loaded work.
    if (workName) LoadData();

    backendCom->AddListener(*this);
    registered = true;
    // A connection made while the work loaded went by without us.
    SendStartupRecords(true);

    if (workName && !archiveMode) {
        float period = settings->AutosaveTime();
        if (!std::isfinite(period) || period <= 0.0f) {
            Log::Warning("WorkControl: autosave period " + ShortestText(period) + " s is not usable, saving every " +
                         std::to_string(static_cast<int>(defaultAutosaveTime)) + " s");
            period = defaultAutosaveTime;
        }
        if (engine::Engine* e = node().scene().engine())
            e->timers().ScheduleRepeating(this, period, period, [this] { SaveProcedure(); });
    }
}

void WorkControl::Stop() {
    if (stopped) return;
    stopped = true;
    if (registered) backendCom->RemoveListener(*this);
    registered = false;
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    WaitForSave();
}

void WorkControl::OnDestroy() { Stop(); }

void WorkControl::WaitForSave() {
    if (savingThread.joinable()) savingThread.join();
}

void WorkControl::Update() {
    ApplyWorkerFlags();
    if (shouldSaveSettings.exchange(false)) settings->Save();
    // The backend's first origin is saved as soon as no other save runs.
    if (utmSavePending.load() && !savingOngoing.load()) SaveProcedure();
}

void WorkControl::ApplyWorkerFlags() {
    std::optional<std::string> mac;
    {
        std::lock_guard lock(stateMutex);
        mac = std::exchange(macToStore, std::nullopt);
    }
    if (mac && settings->VeltBoxMac() != mac) {
        settings->SetVeltBoxMac(mac);
        shouldSaveSettings = true;
    }
}

void WorkControl::LoadData() {
    if (!workName || !store) return;
    std::optional<WorkData> workData = store->Load(*workName);
    if (!workData) {
        KeepUnreadableWork();
        return;
    }
    MigrateIfLegacy(*workData);
    HandOff(*workData);
    Log::Info("Work data loaded from: " + *workName + ". Data version: " + workData->appVersion.value_or("unknown"));
}

void WorkControl::MigrateIfLegacy(WorkData& workData) {
    const WorkDataMigration::Outcome outcome =
        WorkDataMigration::ConvertLoadedWork(*workName, workData, [&] { return store->BackupBeforeMigration(*workName); });
    frameNotConverted = outcome.notPossible;
    carried.frameVersion = workData.frameVersion;
}

void WorkControl::HandOff(const WorkData& workData) {
    // No owner of boundaries exists on this screen yet: their list is carried unchanged from the load
    // to every save, and so is any list whose owner is missing.
    // Whether the work had a list of lines or of passes is kept too, so that a work without one is
    // not given an empty one.
    carried.refPathList = workData.refPathList;
    if (pathManager && workData.refPathList) pathManager->DeserializeRefPaths(*workData.refPathList);
    carried.areaObjectList = workData.areaObjectList;
    if (areaOutline && workData.areaObjectList) areaOutline->DeserializeAreaObjects(*workData.areaObjectList);
    carried.cultivationList = workData.cultivationList;
    if (cultivationManager && workData.cultivationList)
        cultivationManager->DeserializeCultivationObjects(*workData.cultivationList);
    carried.pointList = workData.pointList;
    if (pointsManager && workData.pointList) pointsManager->DeserializePointObjects(*workData.pointList);
    carried.excludedList = workData.excludedList;
    if (excludeManager && workData.excludedList) excludeManager->DeserializeExcludedAreas(*workData.excludedList);
    if (workData.utmObject) {
        std::lock_guard lock(stateMutex);
        utm = workData.utmObject;
    }
    if (workData.miscDetails && ui) ui->SetMiscDetails(*workData.miscDetails);
}

void WorkControl::KeepUnreadableWork() {
    // A missing file or an empty one (a work made without a template) is a new work. Anything else
    // that could not be read may still be recovered by hand: keep it before a save replaces it.
    const std::optional<std::uintmax_t> size = store->FileSize(*workName);
    if (!size || *size == 0) return;
    if (const auto copy = store->KeepDamagedCopy(*workName)) {
        Log::Warning("WorkControl: '" + *workName + "' could not be read, it starts empty; the unreadable file is kept at: " +
                     copy->string());
        return;
    }
    savesBlocked = true;
    Log::Error("WorkControl: '" + *workName +
               "' could not be read and no copy of it could be kept; the work is not saved, so that the file stays as it is");
}

WorkData WorkControl::CollectWorkData() {
    WorkData workData;
    workData.appVersion = settings->AppVersion();
    workData.frameVersion = frameNotConverted ? carried.frameVersion : WorkDataMigration::currentFrameVersion;
    workData.refPathList = carried.refPathList;
    if (pathManager) {
        std::vector<SerializableReferencePath> lines = pathManager->SerializeRefPaths();
        if (!lines.empty() || carried.refPathList) workData.refPathList = std::move(lines);
    }
    workData.areaObjectList = carried.areaObjectList;
    if (areaOutline) {
        // An outline being edited is not the area's yet: the areas hold the last accepted outlines.
        std::vector<SerializableAreaObject> areas = areaOutline->SerializeAreaObjects();
        if (!areas.empty() || carried.areaObjectList) workData.areaObjectList = std::move(areas);
    }
    workData.cultivationList = carried.cultivationList;
    if (cultivationManager) {
        // The coverage in progress belongs to this save.
        cultivationManager->FlushData();
        std::vector<SerializableCultivationObject> passes = cultivationManager->SerializeCultivationObjects();
        if (!passes.empty() || carried.cultivationList) workData.cultivationList = std::move(passes);
    }
    workData.pointList = carried.pointList;
    if (pointsManager) {
        std::vector<SerializablePointObject> points = pointsManager->SerializePointObjects();
        if (!points.empty() || carried.pointList) workData.pointList = std::move(points);
    }
    workData.excludedList = carried.excludedList;
    if (excludeManager) {
        std::vector<SerializableExcludedArea> areas = excludeManager->SerializeExcludedAreas();
        if (!areas.empty() || carried.excludedList) workData.excludedList = std::move(areas);
    }
    workData.utmObject = GetUtmObject();
    if (ui) workData.miscDetails = ui->GetMiscDetails();
    return workData;
}

void WorkControl::SaveProcedure() {
    if (archiveMode || !workName || !store || stopped) return;
    if (savesBlocked) {
        lastSaveFailed = true;
        return;
    }
    if (savingOngoing.exchange(true)) return;
    // This save carries the origin the backend may have supplied.
    utmSavePending = false;
    // Collected here, on the main loop, so the save thread never reads what the main loop changes.
    WorkData workData = CollectWorkData();
    WaitForSave();
    savingThread = std::thread([this, workData = std::move(workData)] { SaveData(workData); });
}

bool WorkControl::SaveData(const WorkData& workData) {
    if (!store || !workName) {
        savingOngoing = false;
        return false;
    }
    bool written = false;
    for (int attempt = 1;; ++attempt) {
        try {
            written = store->Save(*workName, workData);
            break;
        } catch (...) {
            Log::Warning("WARNING: Exception while saving: " + FailureText(std::current_exception()));
        }
        if (attempt >= saveAttempts) break;
        std::this_thread::sleep_for(saveRetryDelay);
    }
    if (written)
        Log::Info("Work data saved in file: " + *workName);
    else
        Log::Error("Work data not saved in file: " + *workName + "; the file keeps its last saved content");
    lastSaveFailed = !written;
    savingOngoing = false;
    return written;
}

std::string WorkControl::StoredGnssMac() const {
    std::lock_guard lock(stateMutex);
    return gnssMac.value_or("");
}

void WorkControl::SendStartupRecords(bool onlyIfConnected) {
    std::lock_guard lock(linkMutex);
    if (startupSent) return;
    if (onlyIfConnected && !backendCom->IsConnected()) return;
    startupSent = true;
    if (const auto origin = GetUtmObject()) backendCom->SendUtmMetadata(*origin);
    backendCom->SendNtripCasterCredentials(settings->RtkAddress(), settings->RtkPort(), settings->RtkUserName(),
                                           settings->RtkPassword(), settings->RtkMountPoint());
    backendCom->SendVehicleDimensions(settings->WheelBase(), settings->AntennaHeight(), settings->AntennaOffset(),
                                      settings->ImuRollOffset());
    const auto steerMap = settings->SteerMap();
    backendCom->SendSteerMap(steerMap ? *steerMap : std::vector<std::int32_t>{});
    backendCom->SendGnssConnect(StoredGnssMac());
    backendCom->SendImuConnect({});
    backendCom->SendSteerConnect({});
    backendCom->SendSwitchConnect({});
    backendCom->SendStartStreaming();
    backendCom->SendGetTelemetry();
}

void WorkControl::OnConnected() { SendStartupRecords(false); }

void WorkControl::OnDisconnected() {
    {
        std::lock_guard lock(linkMutex);
        startupSent = false;
    }
    // No sample came while the link was down.
    samplesDropped = true;
    if (ui) {
        for (auto set : {&IWorkScreenUi::SetGnssState, &IWorkScreenUi::SetImuState, &IWorkScreenUi::SetSteerState,
                         &IWorkScreenUi::SetSwitchState})
            (ui->*set)(std::string(kDisconnected));
        ui->SetSignalState("poor");
        // Without the link no device is reachable, whatever the panel showed.
        ui->SetGnssStatus(false);
        ui->SetImuStatus(false);
        ui->SetSteerStatus(false);
        ui->SetSwitchStatus(false);
        ui->SetCultivationButtonState(false);
    }
    // The motor is gone with the link: after a reconnect no angle goes out before the driver engages.
    if (steering) steering->SetHardwareAvailable(false);
}

void WorkControl::OnDataStream(const DataStream& d) {
    if (ui) {
        ui->SetSignalState(d.dop);
        ui->SetGnssState(d.gnss);
    }
    if (d.gnss == kDisconnected || d.gnss == "invalid-data") {
        if (ui) ui->SetCultivationButtonState(false);
        samplesDropped = true;
        return;
    }
    // The vehicle did not travel from its last usable position to this one as far as anyone knows:
    // a sample without elapsed time makes it jump there, which the coverage record does not bridge.
    const float deltaTime = samplesDropped.exchange(false) ? 0.0f : d.deltaTime;
    if (ui) {
        ui->SetCultivationButtonState(true);
        ui->SetRevButtonState(d.reverse);
    }
    if (compensator) {
        compensator->SetAntennaRealPos({d.x, d.y, d.z}, {d.roll, d.pitch, d.yaw}, deltaTime);
        compensator->SetDistanceLag(d.distanceLag);
    }
    if (steering) steering->Steer();
}

void WorkControl::OnGnssStatus(const BTDeviceStatus& devStatus) {
    const std::string& mac = devStatus.result.MAC;
    const std::string& state = devStatus.result.status;
    if (ui) ui->SetGnssState(state);
    if (state == kConnected) {
        if (ui) ui->SetGnssStatus(true);
        if (!mac.empty()) {
            std::lock_guard lock(stateMutex);
            gnssMac = mac;
            macToStore = mac;
        }
    } else if (state == kDisconnected) {
        backendCom->SendGnssConnect(StoredGnssMac());
        if (ui) {
            ui->SetGnssStatus(false);
            ui->SetCultivationButtonState(false);
        }
    } else if (state == kDeviceNotFound) {
        backendCom->SendGnssConnect({});
        if (ui) ui->SetGnssStatus(false);
    }
}

void WorkControl::OnImuStatus(const BTDeviceStatus& devStatus) {
    const std::string& state = devStatus.result.status;
    if (ui) ui->SetImuState(state);
    if (state == kConnected) {
        if (ui) ui->SetImuStatus(true);
    } else if (state == kDisconnected) {
        if (ui) ui->SetImuStatus(false);
        backendCom->SendImuConnect(devStatus.result.MAC);
    } else if (state == kDeviceNotFound) {
        if (ui) ui->SetImuStatus(false);
    }
}

void WorkControl::OnSteerStatus(const BTDeviceStatus& devStatus) {
    const std::string& state = devStatus.result.status;
    if (ui) ui->SetSteerState(state);
    if (state == kConnected) {
        if (steering) steering->SetHardwareAvailable(true);
        if (ui) ui->SetSteerStatus(true);
    } else if (state == kDisconnected) {
        if (steering) steering->SetHardwareAvailable(false);
        if (ui) ui->SetSteerStatus(false);
        backendCom->SendSteerConnect(devStatus.result.MAC);
    } else if (state == kDeviceNotFound) {
        if (steering) steering->SetHardwareAvailable(false);
        if (ui) ui->SetSteerStatus(false);
    }
}

void WorkControl::OnSwitchStatus(const BTDeviceStatus& devStatus) {
    const std::string& state = devStatus.result.status;
    if (ui) ui->SetSwitchState(state);
    if (state == kConnected) {
        if (actuator) actuator->SetRelayDeviceAvailability(true);
        if (ui) ui->SetSwitchStatus(true);
    } else if (state == kDisconnected) {
        if (actuator) actuator->SetRelayDeviceAvailability(false);
        if (ui) ui->SetSwitchStatus(false);
        backendCom->SendSwitchConnect(devStatus.result.MAC);
    } else if (state == kDeviceNotFound) {
        if (actuator) actuator->SetRelayDeviceAvailability(false);
        if (ui) ui->SetSwitchStatus(false);
    }
}

void WorkControl::OnUtmStatus(const UtmStatus& utmStatus) {
    // A viewed work keeps the frame of its file.
    if (archiveMode) return;
    std::lock_guard lock(stateMutex);
    if (utm) return;
    const UtmStatus::Result& r = utmStatus.result;
    // An origin adopted is kept for the work's life: one that cannot be a UTM point is not taken.
    if (r.UtmZone < 1 || r.UtmZone > 60 || !std::isfinite(r.EZero) || !std::isfinite(r.NZero)) {
        Log::Warning("WorkControl: UtmStatus refused, not a frame origin: zone " + std::to_string(r.UtmZone) +
                     ", EZero " + DoubleText(r.EZero) + ", NZero " + DoubleText(r.NZero));
        return;
    }
    utm = SerializableUtmObject{r.UtmZone, r.EZero, r.NZero};
    // Saved by the main loop on its next frame, through the one save path.
    if (workName && !savesBlocked) utmSavePending = true;
}

void WorkControl::OnWheelAngle(const WheelAngle&) {}

void WorkControl::OnSteerMap(const SteerMap&) {}

void WorkControl::OnSteerMapCtrl(const SteerMapCtrl&) {}

void WorkControl::OnWheelMotorStatus(const WheelMotorStatus& motorStatus) {
    if (steering) steering->HandleWheelMotorStatus(motorStatus.status);
}

void WorkControl::OnImuReading(const ImuReading&) {}

void WorkControl::OnTelemetry(const Telemetry& telemetry) {
    if (ui) ui->SetTelemetryOnline(telemetry.telemetryOnline);
}

} // namespace tarvisk
