#include "frontend/ControlsBridge.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"

namespace tarvisk::frontend {

ControlsBridge::ControlsBridge(engine::ControlTree& tree, QObject* parent) : QObject(parent), controls(tree) {
    controls.onChanged = [this](engine::Control&) { ScheduleChanged(); };
    controls.onRemoved = [this](engine::Control&) { ScheduleChanged(); };
}

ControlsBridge::~ControlsBridge() {
    controls.onChanged = nullptr;
    controls.onRemoved = nullptr;
}

// A frame changes many controls; QML re-reads them once, after the frame.
void ControlsBridge::ScheduleChanged() {
    if (changePending) return;
    changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changePending = false;
            ++changeCount;
            emit changed();
        },
        Qt::QueuedConnection);
}

engine::Control* ControlsBridge::Find(const QString& path) const {
    return controls.Find(path.toStdString());
}

QString ControlsBridge::text(const QString& path) const {
    const auto* label = dynamic_cast<const engine::Text*>(Find(path));
    return label ? QString::fromStdString(label->text()) : QString();
}

bool ControlsBridge::visible(const QString& path) const {
    const engine::Control* control = Find(path);
    return control && control->IsVisibleInHierarchy();
}

bool ControlsBridge::interactable(const QString& path) const {
    const engine::Control* control = Find(path);
    return control && control->IsInteractableInHierarchy();
}

QString ControlsBridge::sprite(const QString& path) const {
    const engine::Control* control = Find(path);
    if (const auto* image = dynamic_cast<const engine::Image*>(control)) return QString::fromStdString(image->sprite());
    if (const auto* button = dynamic_cast<const engine::Button*>(control))
        return QString::fromStdString(button->sprite());
    return QString();
}

bool ControlsBridge::isOn(const QString& path) const {
    const auto* toggle = dynamic_cast<const engine::Toggle*>(Find(path));
    return toggle && toggle->isOn();
}

bool ControlsBridge::press(const QString& path) {
    engine::Control* control = Find(path);
    if (auto* button = dynamic_cast<engine::Button*>(control)) return button->Press();
    if (auto* toggle = dynamic_cast<engine::Toggle*>(control)) return toggle->Click();
    return false;
}

}  // namespace tarvisk::frontend
