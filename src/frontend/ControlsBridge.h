#pragma once

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tarvisk::engine {
class Control;
class ControlTree;
}  // namespace tarvisk::engine

namespace tarvisk::frontend {

// Lets QML read and work the engine's controls by their paths ("Canvas/MainBar/StartButton"). QML sees
// it as `bridge`; a binding that reads `revision` re-reads the controls after every change of the tree:
//     text: bridge.revision, bridge.text("Canvas/TopBar/TimeText")
// A path that names nothing (yet) answers empty, hidden and not interactable. Every path QML asks about is
// remembered, so a check can tell controls no QML shows from QML that names no control. Main thread only.
class ControlsBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit ControlsBridge(engine::ControlTree& tree, QObject* parent = nullptr);
    ~ControlsBridge() override;

    int revision() const { return changeCount; }

    Q_INVOKABLE bool exists(const QString& path) const;
    // "Panel", "Button", "Text", "Image", "Toggle", "Slider", "InputField", "Dropdown", "ScrollList"; empty
    // when nothing has that path.
    Q_INVOKABLE QString kind(const QString& path) const;
    // The names of the control's children in drawing order (later ones on top), for repeaters over rows.
    Q_INVOKABLE QStringList children(const QString& path) const;
    // The text of a Text or an InputField.
    Q_INVOKABLE QString text(const QString& path) const;
    Q_INVOKABLE QString placeholder(const QString& path) const;
    // A password field: drawn masked.
    Q_INVOKABLE bool masked(const QString& path) const;
    // Visible in the hierarchy, so a hidden parent hides its children.
    Q_INVOKABLE bool visible(const QString& path) const;
    // Takes the user's actions now: interactable in the hierarchy.
    Q_INVOKABLE bool interactable(const QString& path) const;
    // The sprite name of an Image or a Button.
    Q_INVOKABLE QString sprite(const QString& path) const;
    // The colour of an Image or a Text; transparent for other kinds.
    Q_INVOKABLE QColor color(const QString& path) const;
    Q_INVOKABLE qreal fill(const QString& path) const;
    // Presentation offsets: rotation in degrees (counter-clockwise), scale, shift in interface units.
    Q_INVOKABLE qreal rotation(const QString& path) const;
    Q_INVOKABLE qreal scaleX(const QString& path) const;
    Q_INVOKABLE qreal scaleY(const QString& path) const;
    Q_INVOKABLE qreal offsetX(const QString& path) const;
    Q_INVOKABLE qreal offsetY(const QString& path) const;
    // The laid-out rectangle in interface units (y down), for controls the core places itself.
    Q_INVOKABLE qreal rectX(const QString& path) const;
    Q_INVOKABLE qreal rectY(const QString& path) const;
    Q_INVOKABLE qreal rectWidth(const QString& path) const;
    Q_INVOKABLE qreal rectHeight(const QString& path) const;
    Q_INVOKABLE bool isOn(const QString& path) const;
    Q_INVOKABLE qreal value(const QString& path) const;
    Q_INVOKABLE qreal minValue(const QString& path) const;
    Q_INVOKABLE qreal maxValue(const QString& path) const;
    Q_INVOKABLE QStringList options(const QString& path) const;
    Q_INVOKABLE int choice(const QString& path) const;
    Q_INVOKABLE qreal scrollPosition(const QString& path) const;
    // The height of the interface's reference resolution (the core's scaler sets it).
    Q_INVOKABLE qreal referenceHeight() const;
    // The translation of a caption the QML itself shows, or `fallback` when the language has none.
    Q_INVOKABLE QString lang(const QString& identifier, const QString& fallback) const;
    // The hand-made view of a canvas child: "<name>.qml" when the front end has one by that name,
    // otherwise empty (the child is then drawn from its control tree).
    Q_INVOKABLE QString viewFor(const QString& name) const;

    // The user presses a Button (or taps a Toggle); true when the control took it.
    Q_INVOKABLE bool press(const QString& path);
    // The second press of a double click on a Button; the first came as press(). True when it ran.
    Q_INVOKABLE bool doubleClick(const QString& path);
    // The pointer goes down on, up from, or slides off a Button (press feedback, long presses, dragging);
    // the click itself is press().
    Q_INVOKABLE void pointerDown(const QString& path);
    Q_INVOKABLE void pointerUp(const QString& path);
    Q_INVOKABLE void pointerExit(const QString& path);
    // Fingers on a button: how many, and the distance between the first two in window pixels.
    Q_INVOKABLE void fingers(const QString& path, int count, qreal distance);
    // The user's edit of an InputField (its whole new text), and confirming it (Enter).
    Q_INVOKABLE bool type(const QString& path, const QString& text);
    Q_INVOKABLE bool endEdit(const QString& path);
    Q_INVOKABLE bool slide(const QString& path, qreal value);
    Q_INVOKABLE bool choose(const QString& path, int index);
    Q_INVOKABLE void scrollTo(const QString& path, qreal position);
    // Where QML drew the control, in interface units (scene coordinates), for the core's hit tests.
    Q_INVOKABLE void place(const QString& path, qreal x, qreal y, qreal width, qreal height);
    // A control the user dragged on screen: its presentation shift (interface units, y down) becomes
    // (x, y). Only a control that is shown takes it.
    Q_INVOKABLE void moveTo(const QString& path, qreal x, qreal y);

    // Makes QML read every control again now (as after any change).
    void RefreshAll();
    // Every path asked about since the last ForgetAsked, existing or not (the empty path of an item whose
    // path is not set yet is not counted).
    const QSet<QString>& Asked() const { return asked; }
    void ForgetAsked() { asked.clear(); }

signals:
    void changed();

private:
    engine::Control* Find(const QString& path) const;
    void ScheduleChanged();

    engine::ControlTree& controls;
    int changeCount = 0;
    bool changePending = false;
    mutable QSet<QString> asked;
};

}  // namespace tarvisk::frontend
