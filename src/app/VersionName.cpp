#include "app/VersionName.h"

#include "engine/controls/Text.h"
#include "settings/Settings.h"

namespace tarvisk {

VersionName::VersionName(engine::Control& parent, const Settings& settings) {
    text = &parent.Add<engine::Text>(rootName, settings.AppVersion());
}

void VersionName::OnDestroy() {
    if (text) text->Destroy();
    text = nullptr;
}

}  // namespace tarvisk
