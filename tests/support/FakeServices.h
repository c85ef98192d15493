#pragma once

#include "engine/services/Services.h"
#include "support/FakeAppUpdateService.h"
#include "support/FakeBrowser.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeFilePicker.h"
#include "support/FakeHostBridge.h"
#include "support/FakeMapTileRendererFactory.h"
#include "support/FakePermissions.h"
#include "support/FakeSoundPlayer.h"
#include "support/FakeUsbCameraManager.h"
#include "support/FakeVibrator.h"

namespace tarvisk::testing {

// One fake of every service. A test that wants a run without some service clears that member of Get()'s result.
class FakeServices {
public:
    FakeHostBridge hostBridge;
    FakeUsbCameraManager usbCameraManager;
    FakeFilePicker filePicker;
    FakeCredentialStore credentialStore;
    FakeSoundPlayer soundPlayer;
    FakeVibrator vibrator;
    FakeBrowser browser;
    FakePermissions permissions;
    FakeAppUpdateService appUpdateService;
    FakeMapTileRendererFactory mapTileRenderers;

    engine::Services Get();
};

}  // namespace tarvisk::testing
