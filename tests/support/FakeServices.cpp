#include "support/FakeServices.h"

namespace tarvisk::testing {

engine::Services FakeServices::Get() {
    return {.hostBridge = &hostBridge,
            .usbCameraManager = &usbCameraManager,
            .filePicker = &filePicker,
            .credentialStore = &credentialStore,
            .soundPlayer = &soundPlayer,
            .vibrator = &vibrator,
            .browser = &browser,
            .permissions = &permissions,
            .appUpdateService = &appUpdateService,
            .mapTileRenderers = &mapTileRenderers};
}

}  // namespace tarvisk::testing
