#include "frontend/ControlsBridge.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Dropdown.h"
#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "settings/LangResolver.h"

#include <QFile>
#include <QRegularExpression>

namespace tarvisk::frontend {
namespace {

QColor ToQColor(engine::Color c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

}  // namespace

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

void ControlsBridge::RefreshAll() {
    ++changeCount;
    emit changed();
}

engine::Control* ControlsBridge::Find(const QString& path) const {
    if (path.isEmpty()) return nullptr;
    asked.insert(path);
    return controls.Find(path.toStdString());
}

bool ControlsBridge::exists(const QString& path) const { return Find(path) != nullptr; }

QString ControlsBridge::kind(const QString& path) const {
    const engine::Control* control = Find(path);
    if (!control) return {};
    switch (control->Kind()) {
        case engine::ControlKind::Panel: return QStringLiteral("Panel");
        case engine::ControlKind::Button: return QStringLiteral("Button");
        case engine::ControlKind::Text: return QStringLiteral("Text");
        case engine::ControlKind::Image: return QStringLiteral("Image");
        case engine::ControlKind::Toggle: return QStringLiteral("Toggle");
        case engine::ControlKind::Slider: return QStringLiteral("Slider");
        case engine::ControlKind::InputField: return QStringLiteral("InputField");
        case engine::ControlKind::Dropdown: return QStringLiteral("Dropdown");
        case engine::ControlKind::ScrollList: return QStringLiteral("ScrollList");
    }
    return {};
}

QStringList ControlsBridge::children(const QString& path) const {
    QStringList names;
    if (const engine::Control* control = Find(path)) {
        for (int i = 0; i < control->ChildCount(); ++i)
            names.append(QString::fromStdString(control->GetChild(i).name()));
    }
    return names;
}

QString ControlsBridge::text(const QString& path) const {
    const engine::Control* control = Find(path);
    if (const auto* label = dynamic_cast<const engine::Text*>(control)) return QString::fromStdString(label->text());
    if (const auto* field = dynamic_cast<const engine::InputField*>(control))
        return QString::fromStdString(field->text());
    return {};
}

QString ControlsBridge::placeholder(const QString& path) const {
    const auto* field = dynamic_cast<const engine::InputField*>(Find(path));
    return field ? QString::fromStdString(field->placeholder()) : QString();
}

bool ControlsBridge::masked(const QString& path) const {
    const auto* field = dynamic_cast<const engine::InputField*>(Find(path));
    return field && field->contentType() == engine::InputField::ContentType::Password;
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
    return {};
}

QColor ControlsBridge::color(const QString& path) const {
    const engine::Control* control = Find(path);
    if (const auto* image = dynamic_cast<const engine::Image*>(control)) return ToQColor(image->color());
    if (const auto* label = dynamic_cast<const engine::Text*>(control)) return ToQColor(label->color());
    return QColor(Qt::transparent);
}

qreal ControlsBridge::fill(const QString& path) const {
    const auto* image = dynamic_cast<const engine::Image*>(Find(path));
    return image ? image->fillAmount() : 0.0;
}

qreal ControlsBridge::rotation(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->rotation() : 0.0;
}

qreal ControlsBridge::scaleX(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->localScale().x : 1.0;
}

qreal ControlsBridge::scaleY(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->localScale().y : 1.0;
}

qreal ControlsBridge::offsetX(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->localPosition().x : 0.0;
}

qreal ControlsBridge::offsetY(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->localPosition().y : 0.0;
}

qreal ControlsBridge::rectX(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->rect().x : 0.0;
}

qreal ControlsBridge::rectY(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->rect().y : 0.0;
}

qreal ControlsBridge::rectWidth(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->rect().width : 0.0;
}

qreal ControlsBridge::rectHeight(const QString& path) const {
    const engine::Control* control = Find(path);
    return control ? control->rect().height : 0.0;
}

bool ControlsBridge::isOn(const QString& path) const {
    const auto* toggle = dynamic_cast<const engine::Toggle*>(Find(path));
    return toggle && toggle->isOn();
}

qreal ControlsBridge::value(const QString& path) const {
    const auto* slider = dynamic_cast<const engine::Slider*>(Find(path));
    return slider ? slider->value() : 0.0;
}

qreal ControlsBridge::minValue(const QString& path) const {
    const auto* slider = dynamic_cast<const engine::Slider*>(Find(path));
    return slider ? slider->minValue() : 0.0;
}

qreal ControlsBridge::maxValue(const QString& path) const {
    const auto* slider = dynamic_cast<const engine::Slider*>(Find(path));
    return slider ? slider->maxValue() : 1.0;
}

QStringList ControlsBridge::options(const QString& path) const {
    QStringList list;
    if (const auto* dropdown = dynamic_cast<const engine::Dropdown*>(Find(path))) {
        for (const std::string& option : dropdown->options()) list.append(QString::fromStdString(option));
    }
    return list;
}

int ControlsBridge::choice(const QString& path) const {
    const auto* dropdown = dynamic_cast<const engine::Dropdown*>(Find(path));
    return dropdown ? dropdown->value() : -1;
}

qreal ControlsBridge::scrollPosition(const QString& path) const {
    const auto* list = dynamic_cast<const engine::ScrollList*>(Find(path));
    return list ? list->scrollPosition() : 0.0;
}

qreal ControlsBridge::referenceHeight() const { return controls.referenceResolution().y; }

QString ControlsBridge::lang(const QString& identifier, const QString& fallback) const {
    if (!LangResolver::self) return fallback;
    const auto translated = LangResolver::self->Translate(identifier.toStdString());
    return translated ? QString::fromStdString(*translated) : fallback;
}

void ControlsBridge::moveTo(const QString& path, qreal x, qreal y) {
    engine::Control* control = Find(path);
    if (!control || !control->IsVisibleInHierarchy()) return;
    control->SetLocalPosition({static_cast<float>(x), static_cast<float>(y)});
}

QString ControlsBridge::viewFor(const QString& name) const {
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    if (!plainName.match(name).hasMatch()) return {};
    const QString file = name + QStringLiteral(".qml");
    return QFile::exists(QStringLiteral(":/qml/") + file) ? file : QString();
}

bool ControlsBridge::press(const QString& path) {
    engine::Control* control = Find(path);
    if (auto* button = dynamic_cast<engine::Button*>(control)) return button->Press();
    if (auto* toggle = dynamic_cast<engine::Toggle*>(control)) return toggle->Click();
    return false;
}

bool ControlsBridge::doubleClick(const QString& path) {
    auto* button = dynamic_cast<engine::Button*>(Find(path));
    return button && button->DoubleClick();
}

void ControlsBridge::pointerDown(const QString& path) {
    if (auto* button = dynamic_cast<engine::Button*>(Find(path))) button->PointerDown();
}

void ControlsBridge::fingers(const QString& path, int count, qreal distance) {
    if (auto* button = dynamic_cast<engine::Button*>(Find(path))) button->Fingers(count, static_cast<float>(distance));
}

void ControlsBridge::pointerUp(const QString& path) {
    if (auto* button = dynamic_cast<engine::Button*>(Find(path))) button->PointerUp();
}

void ControlsBridge::pointerExit(const QString& path) {
    if (auto* button = dynamic_cast<engine::Button*>(Find(path))) button->PointerExit();
}

bool ControlsBridge::type(const QString& path, const QString& text) {
    auto* field = dynamic_cast<engine::InputField*>(Find(path));
    return field && field->Type(text.toStdString());
}

bool ControlsBridge::endEdit(const QString& path) {
    auto* field = dynamic_cast<engine::InputField*>(Find(path));
    return field && field->EndEdit();
}

bool ControlsBridge::slide(const QString& path, qreal value) {
    auto* slider = dynamic_cast<engine::Slider*>(Find(path));
    return slider && slider->Slide(static_cast<float>(value));
}

bool ControlsBridge::choose(const QString& path, int index) {
    auto* dropdown = dynamic_cast<engine::Dropdown*>(Find(path));
    return dropdown && dropdown->Choose(index);
}

void ControlsBridge::scrollTo(const QString& path, qreal position) {
    if (auto* list = dynamic_cast<engine::ScrollList*>(Find(path)))
        list->SetScrollPosition(static_cast<float>(position));
}

void ControlsBridge::place(const QString& path, qreal x, qreal y, qreal width, qreal height) {
    engine::Control* control = Find(path);
    if (!control) return;
    const engine::Rect rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                            static_cast<float>(height)};
    if (!(control->rect() == rect)) control->SetRect(rect);
}

}  // namespace tarvisk::frontend
