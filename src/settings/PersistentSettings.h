#pragma once

#include "settings/WorkConfiguration.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// The settings written to the settings file. The fields are the serialised record, in file order.
struct PersistentSettings {
    std::string backendIp = "127.0.0.1";
    float autosaveTime = 300.0f; // seconds
    std::string countryCode = "pl-PL";
    std::optional<std::string> appVersion;
    std::string workConfigName = "default";
    std::string rtkAddress;
    std::string rtkPort; // as text
    std::string rtkUserName;
    // The caster password. In memory only: the file carries this member empty and the secret lives
    // in the credential store.
    std::string rtkPassword;
    std::string rtkMountPoint;
    float touchSound = 1.0f;
    float sectionStateSound = 0.5f;
    std::int32_t vehicleView = 0; // 0 view3D, 1 view2D
    float steeringStanleyWeight = 0.0f;
    std::int32_t UiDownscaleLevel = 4;
    bool allowStagingVersionEnabled = false;
    bool telemetryActive = false;
    // Upper-case hexadecimal SHA-256 of the settings screen's password; absent or empty: no lock.
    std::optional<std::string> settingsPassword;
    // Shared records: the active configuration is one of these, not a copy.
    std::vector<std::shared_ptr<WorkConfiguration>> workConfigs;

    // The table defaults, with one default configuration.
    static PersistentSettings Defaults();
};

} // namespace tarvisk
