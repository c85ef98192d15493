#include "frontend/SceneView.h"

#include "frontend/AppHost.h"
#include "frontend/SceneRenderer.h"

namespace tarvisk::frontend {

SceneView::SceneView(QQuickItem* parent) : QQuickFramebufferObject(parent) {
    // The texture of the framebuffer is shown top row first; the camera's screen has its origin at the bottom.
    setMirrorVertically(true);
}

QQuickFramebufferObject::Renderer* SceneView::createRenderer() const { return new SceneRenderer(); }

void SceneView::setHost(AppHost* host) {
    if (host == appHost) return;
    if (appHost) disconnect(appHost, nullptr, this, nullptr);
    appHost = host;
    if (appHost) connect(appHost, &AppHost::frameDone, this, &QQuickItem::update);
    emit hostChanged();
    update();
}

}  // namespace tarvisk::frontend
