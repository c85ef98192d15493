#pragma once

namespace tarvisk::engine {

class IAppUpdateService;
class IBrowser;
class ICredentialStore;
class IFilePicker;
class IHostBridge;
class IMapTileRendererFactory;
class IPermissions;
class ISoundPlayer;
class IUsbCameraManager;
class IVibrator;

// The platform services of a run, not owned. A null member: this run has no such service.
struct Services {
    IHostBridge* hostBridge = nullptr;
    IUsbCameraManager* usbCameraManager = nullptr;  // the host's too, but it may lack one while having a bridge
    IFilePicker* filePicker = nullptr;
    ICredentialStore* credentialStore = nullptr;
    ISoundPlayer* soundPlayer = nullptr;
    IVibrator* vibrator = nullptr;
    IBrowser* browser = nullptr;
    IPermissions* permissions = nullptr;
    IAppUpdateService* appUpdateService = nullptr;
    IMapTileRendererFactory* mapTileRenderers = nullptr;
};

}  // namespace tarvisk::engine
