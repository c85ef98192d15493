#pragma once

#include "engine/scene/Component.h"

namespace tarvisk {

class IArchiveDialog;
class Settings;

// The entry screen's start: coming back from viewing an archived work, the archive dialog opens again
// with that work selected, and archive mode ends.
class EntrySceneInit : public engine::Behaviour {
public:
    // `settings` and `archiveDialog` (null: the screen has none) must outlive this behaviour.
    EntrySceneInit(Settings& settings, IArchiveDialog* archiveDialog)
        : settings(settings), archiveDialog(archiveDialog) {}

    void Start() override;

    Settings& settings;
    IArchiveDialog* archiveDialog;
};

}  // namespace tarvisk
