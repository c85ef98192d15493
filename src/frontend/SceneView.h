#pragma once

#include <QQuickFramebufferObject>

namespace tarvisk::frontend {

class AppHost;

// The engine's scene drawn with OpenGL through the main camera, redrawn after every engine frame.
class SceneView : public QQuickFramebufferObject {
    Q_OBJECT
    Q_PROPERTY(tarvisk::frontend::AppHost* host READ host WRITE setHost NOTIFY hostChanged)

public:
    explicit SceneView(QQuickItem* parent = nullptr);

    Renderer* createRenderer() const override;

    AppHost* host() const { return appHost; }
    void setHost(AppHost* host);

signals:
    void hostChanged();

private:
    AppHost* appHost = nullptr;
};

}  // namespace tarvisk::frontend
