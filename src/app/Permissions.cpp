#include "app/Permissions.h"

#include "engine/controls/Control.h"
#include "engine/services/IPermissions.h"

#include <memory>

namespace tarvisk {

namespace {

constexpr const char* kFineLocation = "android.permission.ACCESS_FINE_LOCATION";
constexpr const char* kCamera = "android.permission.CAMERA";
constexpr const char* kBluetoothScan = "android.permission.BLUETOOTH_SCAN";
constexpr const char* kBluetoothConnect = "android.permission.BLUETOOTH_CONNECT";
constexpr const char* kWriteExternalStorage = "android.permission.WRITE_EXTERNAL_STORAGE";

}  // namespace

std::vector<std::string> Permissions::RequiredPermissions(std::int32_t apiLevel) {
    // Bluetooth needs its own permissions from API 31 on; API 30 gave up the shared-storage write permission
    // for apps' own files.
    if (apiLevel > 30) return {kFineLocation, kCamera, kBluetoothScan, kBluetoothConnect};
    if (apiLevel == 30) return {kFineLocation, kCamera};
    return {kFineLocation, kCamera, kWriteExternalStorage};
}

Permissions::Permissions(engine::Control& canvas, engine::IPermissions* permissions)
    : canvas(canvas), permissions(permissions) {}

void Permissions::Awake() {
    if (permissions) required = RequiredPermissions(permissions->ApiLevel());
    Check();
}

void Permissions::Update() {
    if (!granted) Check();
}

void Permissions::Check() {
    // The user answers one request at a time; the next is made on the frame after the answer.
    if (requestPending) return;
    bool all = true;
    if (permissions)
        for (const std::string& permission : required) all = all && permissions->IsGranted(permission);
    granted = all;
    canvas.SetVisible(all);
    if (all) return;
    requestPending = true;
    // The answer may come after this behaviour is gone.
    std::weak_ptr<bool> alive = aliveToken;
    permissions->Request(required, [this, alive](const std::vector<engine::PermissionResult>&) {
        if (alive.lock()) requestPending = false;
    });
}

}  // namespace tarvisk
