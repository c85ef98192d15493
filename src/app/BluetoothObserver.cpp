#include "app/BluetoothObserver.h"

#include "app/AppControl.h"
#include "app/panels/EnableBluetoothModal.h"
#include "engine/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/IHostBridge.h"

namespace tarvisk {

void BluetoothObserver::Start() {
    bridge = AppControl::Bridge();
    if (!bridge) return;
    Check();
    if (engine::Engine* e = node().scene().engine())
        e->timers().ScheduleRepeating(this, checkPeriod, checkPeriod, [this] { Check(); });
}

void BluetoothObserver::OnDestroy() {
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
}

void BluetoothObserver::Check() { modal.SetShown(!bridge->IsBluetoothEnabled()); }

}  // namespace tarvisk
