#include "settings/Settings.h"

#include "engine/log/Log.h"
#include "engine/nrbf/NrbfError.h"
#include "engine/services/ICredentialStore.h"
#include "settings/SettingsSerializer.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tarvisk {

using engine::FileResult;
using engine::ICredentialStore;
using engine::Log;

namespace {

std::filesystem::path WithSuffix(std::filesystem::path path, std::string_view suffix) {
    path += suffix;
    return path;
}

} // namespace

Settings::Settings(const engine::DataDirectory& dataDirectory, engine::ICredentialStore* credentialStore,
                   std::shared_ptr<SettingsFiles> fileSystem)
    : anchor(std::make_shared<Settings*>(this)),
      mainPath(dataDirectory.Resolve(std::string(kFileName))),
      backupPath(WithSuffix(mainPath, ".bak")),
      temporaryPath(WithSuffix(mainPath, ".tmp")),
      credentialStore(credentialStore),
      files(fileSystem ? std::move(fileSystem) : std::make_shared<SettingsFiles>()),
      persistentSettings(PersistentSettings::Defaults()),
      workConfiguration(persistentSettings.workConfigs.front()) {
    if (!self) self = this;
}

Settings::~Settings() {
    anchor.reset();
    if (self == this) self = nullptr;
}

void Settings::Start() {
    if (!Load()) {
        {
            std::lock_guard lock(mutex);
            persistentSettings = PersistentSettings::Defaults();
            workConfiguration = nullptr;
            ResolveActiveConfiguration(std::nullopt);
            ++generation;
            passwordPending = false;
        }
        Log::Info("Default settings used");
        Save();
        // The secret outlives a lost settings file.
        FetchPassword({});
    }
    ReloadWorkConfiguration();
}

bool Settings::Load() {
    Log::Info("Try to load settings: " + mainPath.string());
    if (files->Exists(mainPath) && LoadFrom(mainPath, Source::Main)) return true;
    // A complete temporary file is newer than the backup: a save got that far and was stopped.
    if (files->Exists(temporaryPath) && LoadFrom(temporaryPath, Source::Temporary)) return true;
    if (files->Exists(backupPath) && LoadFrom(backupPath, Source::Backup)) return true;
    Log::Info("No valid save found. Initializing defaults.");
    return false;
}

bool Settings::LoadFrom(const std::filesystem::path& path, Source source) {
    PersistentSettings loaded;
    try {
        std::optional<std::vector<std::uint8_t>> bytes = files->Read(path);
        if (!bytes) throw engine::NrbfError("cannot read " + path.string());
        loaded = SettingsSerializer::Read(*bytes);
    } catch (const std::exception& error) {
        switch (source) {
        case Source::Main: Log::Warning(std::string("Main save corrupted: ") + error.what()); break;
        case Source::Temporary: Log::Warning(std::string("Temporary save corrupted: ") + error.what()); break;
        case Source::Backup: Log::Error(std::string("Backup also corrupted: ") + error.what()); break;
        }
        return false;
    }
    const std::string version = loaded.appVersion.value_or("");
    switch (source) {
    case Source::Main: Log::Info("Loading succeeded! Settings version: " + version); break;
    case Source::Temporary: Log::Info("Loaded from temporary file! Settings version: " + version); break;
    case Source::Backup: Log::Info("Loaded from backup! Settings version: " + version); break;
    }
    Adopt(std::move(loaded), source);
    if (source != Source::Main) Save();
    return true;
}

void Settings::Adopt(PersistentSettings loaded, Source source) {
    const bool clearPassword = !loaded.rtkPassword.empty();
    {
        std::lock_guard lock(mutex);
        persistentSettings = std::move(loaded);
        if (persistentSettings.workConfigs.empty()) {
            persistentSettings.workConfigs.push_back(std::make_shared<tarvisk::WorkConfiguration>());
            Log::Info("Settings: no configuration stored, the default configuration added");
        }
        workConfiguration = nullptr;
        ResolveActiveConfiguration(std::nullopt);
        ++generation;
        passwordPending = clearPassword;
        if (clearPassword) {
            ++passwordRevision;
            backupMayHoldPassword = true;
        }
    }
    temporaryIsLastGoodCopy = source == Source::Temporary;
    if (!clearPassword) FetchPassword(credentialStore && source != Source::Backup ? ClearPasswordInBackup() : "");
}

bool Settings::Save() {
    Log::Info("Try to save...");
    std::vector<std::uint8_t> bytes;
    FileResult result;
    try {
        std::lock_guard lock(mutex);
        persistentSettings.appVersion = temporarySettings.appVersion;
        bytes = SettingsSerializer::Write(persistentSettings);
    } catch (const std::exception& error) {
        result = FileResult::Failure(error.what());
    }
    if (result) result = WriteFiles(bytes);
    if (!result) {
        Log::Error("Save failed: " + result.error);
        return false;
    }
    Log::Info("Save completed: " + mainPath.string());
    StorePendingPassword();
    return true;
}

FileResult Settings::WriteFiles(std::span<const std::uint8_t> bytes) {
    const std::filesystem::path folder = mainPath.parent_path();
    FileResult result = files->CreateFolders(folder);
    if (!result) return result;
    if (temporaryIsLastGoodCopy) {
        // The temporary file holds the only good copy: it becomes the main file before a new
        // temporary file is written in its place.
        result = files->Rename(temporaryPath, mainPath);
        if (!result) return result;
        temporaryIsLastGoodCopy = false;
    }
    result = files->WriteDurably(temporaryPath, bytes);
    if (!result) {
        files->Remove(temporaryPath);
        return result;
    }
    // One rename replaces the backup: there is no moment without either.
    if (files->Exists(mainPath)) {
        result = files->Rename(mainPath, backupPath);
        if (!result) {
            files->Remove(temporaryPath);
            return result;
        }
    }
    result = files->Rename(temporaryPath, mainPath);
    if (!result) {
        // With the main file moved away, the complete temporary file is the newest good copy and
        // Load takes it; the backup may be the damaged file a load from the backup left behind.
        if (files->Exists(mainPath)) files->Remove(temporaryPath);
        return result;
    }
    return files->SyncFolder(folder);
}

void Settings::ReloadWorkConfiguration(const std::optional<std::string>& name) {
    std::lock_guard lock(mutex);
    ResolveActiveConfiguration(name);
}

std::shared_ptr<tarvisk::WorkConfiguration> Settings::FindConfiguration(const std::string& name) const {
    for (const auto& configuration : persistentSettings.workConfigs)
        if (configuration->name == name) return configuration;
    return nullptr;
}

void Settings::ResolveActiveConfiguration(const std::optional<std::string>& name) {
    const std::string wanted = name.value_or(persistentSettings.workConfigName);
    if (auto found = FindConfiguration(wanted)) {
        workConfiguration = std::move(found);
        return;
    }
    const auto& all = persistentSettings.workConfigs;
    if (workConfiguration && std::find(all.begin(), all.end(), workConfiguration) != all.end()) return;
    // Every configuration accessor needs an active configuration.
    workConfiguration = all.front();
    persistentSettings.workConfigName = workConfiguration->name;
    Log::Info("Settings: no configuration named " + wanted + ", using " + workConfiguration->name);
}

tarvisk::WorkConfiguration Settings::GetDefaultWorkConfiguration() { return {}; }

void Settings::FetchPassword(std::string fallback) {
    if (!credentialStore) return;
    std::uint64_t expected;
    {
        std::lock_guard lock(mutex);
        expected = generation;
    }
    std::weak_ptr<Settings*> owner = anchor;
    credentialStore->Get(std::string(kCasterPasswordKey), [owner, expected, fallback = std::move(fallback)](
                                                              const ICredentialStore::Result& result) {
        auto alive = owner.lock();
        if (!alive) return;
        Settings& settings = **alive;
        bool scrub = false;
        {
            std::lock_guard lock(settings.mutex);
            // Other content was loaded meanwhile, or the password was set: this answer is stale.
            if (settings.generation != expected || settings.passwordPending) return;
            switch (result.status) {
            case ICredentialStore::Status::Ok:
                settings.persistentSettings.rtkPassword = result.secret;
                scrub = !fallback.empty();
                if (scrub) settings.backupMayHoldPassword = true;
                break;
            case ICredentialStore::Status::NotFound:
                // A save moved a clear password out of an older file but the store never got it.
                if (fallback.empty()) break;
                settings.persistentSettings.rtkPassword = fallback;
                settings.passwordPending = true;
                ++settings.passwordRevision;
                settings.backupMayHoldPassword = true;
                Log::Info("Settings: caster password taken from the backup file");
                break;
            case ICredentialStore::Status::Failed:
                Log::Warning("Settings: caster password could not be read: " + result.error);
                break;
            }
        }
        if (scrub) settings.ScrubBackup();
    });
}

std::string Settings::ClearPasswordInBackup() {
    if (!files->Exists(backupPath)) return {};
    std::optional<std::vector<std::uint8_t>> bytes = files->Read(backupPath);
    if (!bytes) return {};
    try {
        return SettingsSerializer::Read(*bytes).rtkPassword;
    } catch (const std::exception&) {
        return {};
    }
}

void Settings::StorePendingPassword() {
    if (!credentialStore) return;
    std::string secret;
    std::uint64_t revision;
    {
        std::lock_guard lock(mutex);
        if (!passwordPending) return;
        secret = persistentSettings.rtkPassword;
        revision = passwordRevision;
    }
    std::weak_ptr<Settings*> owner = anchor;
    auto done = [owner, revision](const ICredentialStore::Result& result) {
        auto alive = owner.lock();
        if (!alive) return;
        if (result.status == ICredentialStore::Status::Failed) {
            // Still pending: the next save tries again.
            Log::Warning("Settings: caster password could not be stored: " + result.error);
            return;
        }
        (*alive)->OnPasswordStored(revision);
    };
    const std::string key(kCasterPasswordKey);
    if (secret.empty()) credentialStore->Remove(key, std::move(done));
    else credentialStore->Set(key, secret, std::move(done));
}

void Settings::OnPasswordStored(std::uint64_t revision) {
    bool scrub;
    {
        std::lock_guard lock(mutex);
        if (passwordRevision == revision) passwordPending = false;
        scrub = backupMayHoldPassword;
    }
    if (scrub) ScrubBackup();
}

// The file that carried the password in clear went to the backup slot when the main file was
// saved; with the secret in the store the backup becomes a copy of that good main file.
void Settings::ScrubBackup() {
    if (!files->Exists(backupPath)) {
        std::lock_guard lock(mutex);
        backupMayHoldPassword = false;
        return;
    }
    std::optional<std::vector<std::uint8_t>> bytes = files->Read(mainPath);
    if (!bytes) return;
    try {
        if (!SettingsSerializer::Read(*bytes).rtkPassword.empty()) return;
    } catch (const std::exception&) {
        return;
    }
    FileResult result = files->WriteAtomically(backupPath, *bytes);
    if (!result) {
        Log::Warning("Settings: backup not rewritten: " + result.error);
        return;
    }
    std::lock_guard lock(mutex);
    backupMayHoldPassword = false;
}

// ---- Accessors

template <class T>
T Settings::Get(T PersistentSettings::*field) const {
    std::lock_guard lock(mutex);
    return persistentSettings.*field;
}

template <class T, class V>
void Settings::Put(T PersistentSettings::*field, V&& value) {
    std::lock_guard lock(mutex);
    persistentSettings.*field = std::forward<V>(value);
}

template <class T>
T Settings::GetActive(T tarvisk::WorkConfiguration::*field) const {
    std::lock_guard lock(mutex);
    return (*workConfiguration).*field;
}

template <class T, class V>
void Settings::PutActive(T tarvisk::WorkConfiguration::*field, V&& value) {
    std::lock_guard lock(mutex);
    (*workConfiguration).*field = std::forward<V>(value);
}

std::string Settings::BackendIp() const { return Get(&PersistentSettings::backendIp); }
void Settings::SetBackendIp(std::string value) { Put(&PersistentSettings::backendIp, std::move(value)); }
float Settings::AutosaveTime() const { return Get(&PersistentSettings::autosaveTime); }
void Settings::SetAutosaveTime(float value) { Put(&PersistentSettings::autosaveTime, value); }
std::string Settings::CountryCode() const { return Get(&PersistentSettings::countryCode); }
void Settings::SetCountryCode(std::string value) { Put(&PersistentSettings::countryCode, std::move(value)); }
std::string Settings::RtkAddress() const { return Get(&PersistentSettings::rtkAddress); }
void Settings::SetRtkAddress(std::string value) { Put(&PersistentSettings::rtkAddress, std::move(value)); }
std::string Settings::RtkPort() const { return Get(&PersistentSettings::rtkPort); }
void Settings::SetRtkPort(std::string value) { Put(&PersistentSettings::rtkPort, std::move(value)); }
std::string Settings::RtkUserName() const { return Get(&PersistentSettings::rtkUserName); }
void Settings::SetRtkUserName(std::string value) { Put(&PersistentSettings::rtkUserName, std::move(value)); }
std::string Settings::RtkPassword() const { return Get(&PersistentSettings::rtkPassword); }

void Settings::SetRtkPassword(std::string value) {
    std::lock_guard lock(mutex);
    // The settings screen writes every field back on save: an unchanged password is no change.
    if (value == persistentSettings.rtkPassword) return;
    persistentSettings.rtkPassword = std::move(value);
    passwordPending = true;
    ++passwordRevision;
}

std::string Settings::RtkMountPoint() const { return Get(&PersistentSettings::rtkMountPoint); }
void Settings::SetRtkMountPoint(std::string value) { Put(&PersistentSettings::rtkMountPoint, std::move(value)); }
float Settings::TouchSound() const { return Get(&PersistentSettings::touchSound); }
void Settings::SetTouchSound(float value) { Put(&PersistentSettings::touchSound, value); }
float Settings::SectionStateSound() const { return Get(&PersistentSettings::sectionStateSound); }
void Settings::SetSectionStateSound(float value) { Put(&PersistentSettings::sectionStateSound, value); }
std::int32_t Settings::VehicleView() const { return Get(&PersistentSettings::vehicleView); }
void Settings::SetVehicleView(std::int32_t value) { Put(&PersistentSettings::vehicleView, value); }
float Settings::SteeringStanleyWeight() const { return Get(&PersistentSettings::steeringStanleyWeight); }
void Settings::SetSteeringStanleyWeight(float value) { Put(&PersistentSettings::steeringStanleyWeight, value); }
std::int32_t Settings::UiDownscaleLevel() const { return Get(&PersistentSettings::UiDownscaleLevel); }
void Settings::SetUiDownscaleLevel(std::int32_t value) { Put(&PersistentSettings::UiDownscaleLevel, value); }
bool Settings::AllowStagingVersion() const { return Get(&PersistentSettings::allowStagingVersionEnabled); }
void Settings::SetAllowStagingVersion(bool value) { Put(&PersistentSettings::allowStagingVersionEnabled, value); }
bool Settings::TelemetryActive() const { return Get(&PersistentSettings::telemetryActive); }
void Settings::SetTelemetryActive(bool value) { Put(&PersistentSettings::telemetryActive, value); }
std::optional<std::string> Settings::SettingsPassword() const { return Get(&PersistentSettings::settingsPassword); }
void Settings::SetSettingsPassword(std::optional<std::string> value) {
    Put(&PersistentSettings::settingsPassword, std::move(value));
}
std::string Settings::WorkConfigName() const { return Get(&PersistentSettings::workConfigName); }

void Settings::SetWorkConfigName(const std::string& value) {
    std::lock_guard lock(mutex);
    auto found = FindConfiguration(value);
    if (!found) {
        Log::Warning("Settings: no configuration named " + value + ", " + workConfiguration->name + " stays active");
        return;
    }
    persistentSettings.workConfigName = value;
    workConfiguration = std::move(found);
}

std::vector<std::shared_ptr<tarvisk::WorkConfiguration>> Settings::AllWorkConfigurations() const {
    return Get(&PersistentSettings::workConfigs);
}

void Settings::SetAllWorkConfigurations(std::vector<std::shared_ptr<tarvisk::WorkConfiguration>> value) {
    std::erase(value, nullptr);
    if (value.empty()) value.push_back(std::make_shared<tarvisk::WorkConfiguration>());
    std::lock_guard lock(mutex);
    persistentSettings.workConfigs = std::move(value);
    ResolveActiveConfiguration(std::nullopt);
}

std::shared_ptr<tarvisk::WorkConfiguration> Settings::WorkConfiguration() const {
    std::lock_guard lock(mutex);
    return workConfiguration;
}

using Config = tarvisk::WorkConfiguration;

float Settings::AntennaHeight() const { return GetActive(&Config::antennaHeight); }
void Settings::SetAntennaHeight(float value) { PutActive(&Config::antennaHeight, value); }
float Settings::AntennaOffset() const { return GetActive(&Config::antennaOffset); }
void Settings::SetAntennaOffset(float value) { PutActive(&Config::antennaOffset, value); }
float Settings::WheelBase() const { return GetActive(&Config::wheelBase); }
void Settings::SetWheelBase(float value) { PutActive(&Config::wheelBase, value); }
float Settings::WorkingWidth() const { return GetActive(&Config::workingWidth); }
void Settings::SetWorkingWidth(float value) { PutActive(&Config::workingWidth, value); }
std::int32_t Settings::CoulterNumber() const { return GetActive(&Config::coulterNumber); }
void Settings::SetCoulterNumber(std::int32_t value) { PutActive(&Config::coulterNumber, value); }
std::int32_t Settings::ActuatorType() const { return GetActive(&Config::actuatorType); }
void Settings::SetActuatorType(std::int32_t value) { PutActive(&Config::actuatorType, value); }
std::int32_t Settings::VehicleType() const { return GetActive(&Config::vehicleType); }
void Settings::SetVehicleType(std::int32_t value) { PutActive(&Config::vehicleType, value); }
float Settings::ActuatorOffset() const { return GetActive(&Config::actuatorOffset); }
void Settings::SetActuatorOffset(float value) { PutActive(&Config::actuatorOffset, value); }
float Settings::ActuatorShift() const { return GetActive(&Config::actuatorShift); }
void Settings::SetActuatorShift(float value) { PutActive(&Config::actuatorShift, value); }
float Settings::JointOffset() const { return GetActive(&Config::jointOffset); }
void Settings::SetJointOffset(float value) { PutActive(&Config::jointOffset, value); }
float Settings::OverlayWidth() const { return GetActive(&Config::overlayWidth); }
void Settings::SetOverlayWidth(float value) { PutActive(&Config::overlayWidth, value); }
std::int32_t Settings::SectionSensitivity() const { return GetActive(&Config::sectionSensitivity); }
void Settings::SetSectionSensitivity(std::int32_t value) { PutActive(&Config::sectionSensitivity, value); }
bool Settings::RelayOpenOnActive() const { return GetActive(&Config::relayOpenOnActive); }
void Settings::SetRelayOpenOnActive(bool value) { PutActive(&Config::relayOpenOnActive, value); }
float Settings::ImuRollOffset() const { return GetActive(&Config::imuRollOffset); }
void Settings::SetImuRollOffset(float value) { PutActive(&Config::imuRollOffset, value); }
bool Settings::CamHorizontalFlip() const { return GetActive(&Config::camHorizontalFlip); }
void Settings::SetCamHorizontalFlip(bool value) { PutActive(&Config::camHorizontalFlip, value); }
bool Settings::CamVerticalFlip() const { return GetActive(&Config::camVerticalFlip); }
void Settings::SetCamVerticalFlip(bool value) { PutActive(&Config::camVerticalFlip, value); }
std::vector<float> Settings::SectionsWidth() const { return GetActive(&Config::sectionsWidth); }
void Settings::SetSectionsWidth(std::vector<float> value) { PutActive(&Config::sectionsWidth, std::move(value)); }
std::shared_ptr<const std::vector<std::int32_t>> Settings::SteerMap() const { return GetActive(&Config::steerMap); }
void Settings::SetSteerMap(std::shared_ptr<const std::vector<std::int32_t>> value) {
    PutActive(&Config::steerMap, std::move(value));
}
std::optional<std::string> Settings::VeltBoxMac() const { return GetActive(&Config::veltBoxMac); }
void Settings::SetVeltBoxMac(std::optional<std::string> value) { PutActive(&Config::veltBoxMac, std::move(value)); }
std::int32_t Settings::SteerAheadFactor() const { return GetActive(&Config::steerAheadFactor); }
void Settings::SetSteerAheadFactor(std::int32_t value) { PutActive(&Config::steerAheadFactor, value); }
std::int32_t Settings::SteerAggressivenessFactor() const { return GetActive(&Config::steerAggressivenessFactor); }
void Settings::SetSteerAggressivenessFactor(std::int32_t value) {
    PutActive(&Config::steerAggressivenessFactor, value);
}

std::optional<std::string> Settings::WorkFileName() const {
    std::lock_guard lock(mutex);
    return temporarySettings.workFileName;
}

void Settings::SetWorkFileName(std::optional<std::string> value) {
    std::lock_guard lock(mutex);
    temporarySettings.workFileName = std::move(value);
}

bool Settings::ArchiveMode() const {
    std::lock_guard lock(mutex);
    return temporarySettings.archiveMode;
}

void Settings::SetArchiveMode(bool value) {
    std::lock_guard lock(mutex);
    temporarySettings.archiveMode = value;
}

std::string Settings::AppVersion() const {
    std::lock_guard lock(mutex);
    return temporarySettings.appVersion;
}

void Settings::SetAppVersion(std::string value) {
    std::lock_guard lock(mutex);
    temporarySettings.appVersion = std::move(value);
}

} // namespace tarvisk
