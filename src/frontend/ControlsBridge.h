#pragma once

#include <QObject>
#include <QString>

namespace tarvisk::engine {
class Control;
class ControlTree;
}  // namespace tarvisk::engine

namespace tarvisk::frontend {

// Lets QML read and press the engine's controls by their paths ("Canvas/MainBar/StartButton"). QML sees
// it as `bridge`; a binding that reads `revision` re-reads the controls after every change of the tree:
//     text: bridge.revision, bridge.text("Canvas/TopBar/TimeText")
// A path that names nothing (yet) answers empty, hidden and not interactable. Main thread only.
class ControlsBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit ControlsBridge(engine::ControlTree& tree, QObject* parent = nullptr);
    ~ControlsBridge() override;

    int revision() const { return changeCount; }

    // The text of a Text control.
    Q_INVOKABLE QString text(const QString& path) const;
    // Visible in the hierarchy, so a hidden parent hides its children.
    Q_INVOKABLE bool visible(const QString& path) const;
    // Takes the user's actions now: interactable in the hierarchy.
    Q_INVOKABLE bool interactable(const QString& path) const;
    // The sprite name of an Image or a Button.
    Q_INVOKABLE QString sprite(const QString& path) const;
    Q_INVOKABLE bool isOn(const QString& path) const;
    // The user presses a Button (or taps a Toggle); true when the control took it.
    Q_INVOKABLE bool press(const QString& path);

signals:
    void changed();

private:
    engine::Control* Find(const QString& path) const;
    void ScheduleChanged();

    engine::ControlTree& controls;
    int changeCount = 0;
    bool changePending = false;
};

}  // namespace tarvisk::frontend
