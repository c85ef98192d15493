#include "app/EntrySceneInit.h"

#include "app/IArchiveDialog.h"
#include "settings/Settings.h"

namespace tarvisk {

void EntrySceneInit::Start() {
    if (!settings.ArchiveMode()) return;
    if (archiveDialog) {
        archiveDialog->Open();
        if (auto workFileName = settings.WorkFileName()) archiveDialog->SelectFileItem(*workFileName);
    }
    settings.SetArchiveMode(false);
}

}  // namespace tarvisk
