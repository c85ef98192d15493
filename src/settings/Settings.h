#pragma once

#include "engine/io/DataDirectory.h"
#include "settings/PersistentSettings.h"
#include "settings/SettingsFiles.h"
#include "settings/TemporarySettings.h"
#include "settings/WorkConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::engine {
class ICredentialStore;
}

namespace tarvisk {

// The application-wide settings: the persistent record kept in "/settings.dat" of the data folder
// (with ".bak" and ".tmp" siblings), the run's temporary record, and the active vehicle
// configuration, one of the persistent record's configurations (shared, not a copy).
//
// The caster password never reaches the settings file or the log: the file carries the member
// empty, and the secret is kept in the credential store, fetched from it when settings are loaded and
// handed to it when settings are saved. A clear password found in an older file is used and moved to
// the store on the next save. Without a store the password lives in memory for the run only.
//
// The typed accessors may be called from any thread; they take a lock of their own. The records that
// WorkConfiguration() and AllWorkConfigurations() hand out are the settings' own, for the main loop.
// Load and Save run on the main loop.
class Settings {
public:
    static constexpr std::string_view kFileName = "/settings.dat";
    static constexpr std::string_view kCasterPasswordKey = "tarvisk.rtkPassword";

    // The one instance of the run: the first settings object made, for as long as it lives. Objects
    // made while it lives work on their own and never become `self`.
    static inline Settings* self = nullptr;

    // Until loaded, the settings hold the defaults. `credentialStore`, when given, must outlive this
    // object; `fileSystem` is for tests that fail single steps of the file procedure.
    explicit Settings(const engine::DataDirectory& dataDirectory, engine::ICredentialStore* credentialStore = nullptr,
                      std::shared_ptr<SettingsFiles> fileSystem = nullptr);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The start of the run: Load(), or the defaults (written at once) when no file is usable; then the
    // active configuration, the first one when `workConfigName` names none.
    void Start();

    // The main file, else a complete temporary file left by an interrupted save, else the backup (the
    // latter two written back as the main file at once). False, with the settings unchanged, when none
    // is usable.
    bool Load();
    // Writes the persistent settings through the temporary file; true when the main file holds them
    // and the folder is flushed to the device. A failure never leaves the folder without a complete
    // copy of the last good settings.
    bool Save();

    // Makes the configuration named `name` (absent: `workConfigName`) active. When none has that name
    // the active configuration stays, unless it is no longer one of the configurations: then the first
    // becomes active and `workConfigName` names it.
    void ReloadWorkConfiguration(const std::optional<std::string>& name = std::nullopt);
    // A new default configuration, also the template of new configurations.
    static tarvisk::WorkConfiguration GetDefaultWorkConfiguration();

    const std::filesystem::path& MainPath() const { return mainPath; }
    const std::filesystem::path& BackupPath() const { return backupPath; }
    const std::filesystem::path& TemporaryPath() const { return temporaryPath; }

    // Persistent settings.
    std::string BackendIp() const;
    void SetBackendIp(std::string value);
    float AutosaveTime() const;
    void SetAutosaveTime(float value);
    std::string CountryCode() const;
    void SetCountryCode(std::string value);
    std::string RtkAddress() const;
    void SetRtkAddress(std::string value);
    std::string RtkPort() const;
    void SetRtkPort(std::string value);
    std::string RtkUserName() const;
    void SetRtkUserName(std::string value);
    std::string RtkPassword() const;
    void SetRtkPassword(std::string value);
    std::string RtkMountPoint() const;
    void SetRtkMountPoint(std::string value);
    float TouchSound() const;
    void SetTouchSound(float value);
    float SectionStateSound() const;
    void SetSectionStateSound(float value);
    std::int32_t VehicleView() const;
    void SetVehicleView(std::int32_t value);
    float SteeringStanleyWeight() const;
    void SetSteeringStanleyWeight(float value);
    std::int32_t UiDownscaleLevel() const;
    void SetUiDownscaleLevel(std::int32_t value);
    bool AllowStagingVersion() const;
    void SetAllowStagingVersion(bool value);
    bool TelemetryActive() const;
    void SetTelemetryActive(bool value);
    std::optional<std::string> SettingsPassword() const;
    void SetSettingsPassword(std::optional<std::string> value);
    std::string WorkConfigName() const;
    // Also makes that configuration active. A name no configuration has changes nothing (logged):
    // `workConfigName` keeps naming the active configuration.
    void SetWorkConfigName(const std::string& value);
    std::vector<std::shared_ptr<tarvisk::WorkConfiguration>> AllWorkConfigurations() const;
    // Null entries are dropped; an empty list becomes one default configuration. The active
    // configuration is then looked up again by `workConfigName`, as ReloadWorkConfiguration does.
    void SetAllWorkConfigurations(std::vector<std::shared_ptr<tarvisk::WorkConfiguration>> value);

    // The active configuration: the record itself, and one field each.
    std::shared_ptr<tarvisk::WorkConfiguration> WorkConfiguration() const;
    float AntennaHeight() const;
    void SetAntennaHeight(float value);
    float AntennaOffset() const;
    void SetAntennaOffset(float value);
    float WheelBase() const;
    void SetWheelBase(float value);
    float WorkingWidth() const;
    void SetWorkingWidth(float value);
    std::int32_t CoulterNumber() const;
    void SetCoulterNumber(std::int32_t value);
    std::int32_t ActuatorType() const;
    void SetActuatorType(std::int32_t value);
    std::int32_t VehicleType() const;
    void SetVehicleType(std::int32_t value);
    float ActuatorOffset() const;
    void SetActuatorOffset(float value);
    float ActuatorShift() const;
    void SetActuatorShift(float value);
    float JointOffset() const;
    void SetJointOffset(float value);
    float OverlayWidth() const;
    void SetOverlayWidth(float value);
    std::int32_t SectionSensitivity() const;
    void SetSectionSensitivity(std::int32_t value);
    bool RelayOpenOnActive() const;
    void SetRelayOpenOnActive(bool value);
    float ImuRollOffset() const;
    void SetImuRollOffset(float value);
    bool CamHorizontalFlip() const;
    void SetCamHorizontalFlip(bool value);
    bool CamVerticalFlip() const;
    void SetCamVerticalFlip(bool value);
    std::vector<float> SectionsWidth() const;
    void SetSectionsWidth(std::vector<float> value);
    std::shared_ptr<const std::vector<std::int32_t>> SteerMap() const;
    void SetSteerMap(std::shared_ptr<const std::vector<std::int32_t>> value);
    std::optional<std::string> VeltBoxMac() const;
    void SetVeltBoxMac(std::optional<std::string> value);
    std::int32_t SteerAheadFactor() const;
    void SetSteerAheadFactor(std::int32_t value);
    std::int32_t SteerAggressivenessFactor() const;
    void SetSteerAggressivenessFactor(std::int32_t value);

    // Temporary settings.
    std::optional<std::string> WorkFileName() const;
    void SetWorkFileName(std::optional<std::string> value);
    bool ArchiveMode() const;
    void SetArchiveMode(bool value);
    std::string AppVersion() const;
    void SetAppVersion(std::string value);

private:
    enum class Source { Main, Temporary, Backup };

    template <class T>
    T Get(T PersistentSettings::*field) const;
    template <class T, class V>
    void Put(T PersistentSettings::*field, V&& value);
    template <class T>
    T GetActive(T tarvisk::WorkConfiguration::*field) const;
    template <class T, class V>
    void PutActive(T tarvisk::WorkConfiguration::*field, V&& value);

    bool LoadFrom(const std::filesystem::path& path, Source source);
    void Adopt(PersistentSettings loaded, Source source);
    engine::FileResult WriteFiles(std::span<const std::uint8_t> bytes);
    // With the lock held.
    std::shared_ptr<tarvisk::WorkConfiguration> FindConfiguration(const std::string& name) const;
    void ResolveActiveConfiguration(const std::optional<std::string>& name);

    // The caster password and the credential store; none of these holds the lock while calling the
    // store, which may answer before the call returns.
    // `fallback`: a clear password found in the backup, used when the store has none.
    void FetchPassword(std::string fallback);
    std::string ClearPasswordInBackup();
    void StorePendingPassword();
    void OnPasswordStored(std::uint64_t revision);
    void ScrubBackup();

    std::shared_ptr<Settings*> anchor; // callbacks of the store find this object through it, or nothing
    std::filesystem::path mainPath;
    std::filesystem::path backupPath;
    std::filesystem::path temporaryPath;
    engine::ICredentialStore* credentialStore;
    std::shared_ptr<SettingsFiles> files;

    mutable std::mutex mutex;
    PersistentSettings persistentSettings;
    TemporarySettings temporarySettings;
    std::shared_ptr<tarvisk::WorkConfiguration> workConfiguration;

    std::uint64_t generation = 0;       // counts the contents loaded; older answers of the store are stale
    bool passwordPending = false;       // the password in memory is not known to be in the store
    std::uint64_t passwordRevision = 0; // counts the password's changes
    bool backupMayHoldPassword = false; // a file that carried the password in clear may now be the backup

    // Main loop only, like Load and Save.
    bool temporaryIsLastGoodCopy = false; // loaded from the temporary file, not yet written back
};

} // namespace tarvisk
