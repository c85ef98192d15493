#include "settings/PersistentSettings.h"

namespace tarvisk {

PersistentSettings PersistentSettings::Defaults() {
    PersistentSettings settings;
    settings.workConfigs.push_back(std::make_shared<WorkConfiguration>());
    return settings;
}

} // namespace tarvisk
