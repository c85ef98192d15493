#include "frontend/SceneView.h"

#include "engine/Engine.h"
#include "frontend/AppHost.h"
#include "frontend/SceneRenderer.h"

#include <QQuickWindow>

#include <optional>

namespace tarvisk::frontend {
namespace {

// Qt reports wheel turns in eighths of a degree, 120 to a notch; the engine counts a notch as 0.1.
constexpr float kWheelPerAngleUnit = 0.1f / 120.0f;

std::optional<int> ButtonIndex(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return 0;
        case Qt::RightButton: return 1;
        case Qt::MiddleButton: return 2;
        default: return std::nullopt;
    }
}

std::optional<engine::KeyCode> EngineKey(int key) {
    using engine::KeyCode;
    switch (key) {
        case Qt::Key_Up: return KeyCode::UpArrow;
        case Qt::Key_Down: return KeyCode::DownArrow;
        case Qt::Key_Left: return KeyCode::LeftArrow;
        case Qt::Key_Right: return KeyCode::RightArrow;
        case Qt::Key_F1: return KeyCode::F1;
        case Qt::Key_Escape:
        case Qt::Key_Back: return KeyCode::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter: return KeyCode::Return;
        case Qt::Key_Backspace: return KeyCode::Backspace;
        case Qt::Key_Tab: return KeyCode::Tab;
        case Qt::Key_Space: return KeyCode::Space;
        case Qt::Key_Delete: return KeyCode::Delete;
        default: return std::nullopt;
    }
}

}  // namespace

SceneView::SceneView(QQuickItem* parent) : QQuickFramebufferObject(parent) {
    // The texture of the framebuffer is shown top row first; the camera's screen has its origin at the bottom.
    setMirrorVertically(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
}

QQuickFramebufferObject::Renderer* SceneView::createRenderer() const { return new SceneRenderer(); }

void SceneView::setHost(AppHost* host) {
    if (host == appHost) return;
    if (appHost) {
        CancelTouches();
        disconnect(appHost, nullptr, this, nullptr);
    }
    appHost = host;
    if (appHost) connect(appHost, &AppHost::frameDone, this, &QQuickItem::update);
    UpdateScreen();
    emit hostChanged();
    update();
}

qreal SceneView::PixelRatio() const { return window() ? window()->effectiveDevicePixelRatio() : 1.0; }

engine::Vector2 SceneView::ToScreen(QPointF itemPoint) const {
    const qreal ratio = PixelRatio();
    return {static_cast<float>(itemPoint.x() * ratio), static_cast<float>((height() - itemPoint.y()) * ratio)};
}

void SceneView::UpdateScreen() {
    if (!appHost) return;
    const qreal ratio = PixelRatio();
    appHost->GetEngine().controls().SetScreen(static_cast<float>(width() * ratio), static_cast<float>(height() * ratio),
                                              static_cast<float>(ratio));
}

void SceneView::mousePressEvent(QMouseEvent* event) {
    const auto button = ButtonIndex(event->button());
    if (!appHost || !button) {
        event->ignore();
        return;
    }
    // Keys go to the scene once the user works in it.
    forceActiveFocus(Qt::MouseFocusReason);
    appHost->GetEngine().input().PointerDown(ToScreen(event->position()), *button);
    event->accept();
}

void SceneView::mouseMoveEvent(QMouseEvent* event) {
    if (appHost) appHost->GetEngine().input().PointerMove(ToScreen(event->position()));
    event->accept();
}

void SceneView::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = ButtonIndex(event->button());
    if (appHost && button) appHost->GetEngine().input().PointerUp(ToScreen(event->position()), *button);
    event->accept();
}

void SceneView::hoverMoveEvent(QHoverEvent* event) {
    if (appHost) appHost->GetEngine().input().PointerMove(ToScreen(event->position()));
    event->accept();
}

void SceneView::wheelEvent(QWheelEvent* event) {
    if (!appHost) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    appHost->GetEngine().input().Wheel(
        {static_cast<float>(angle.x()) * kWheelPerAngleUnit, static_cast<float>(angle.y()) * kWheelPerAngleUnit});
    event->accept();
}

void SceneView::touchEvent(QTouchEvent* event) {
    if (!appHost) {
        event->ignore();
        return;
    }
    if (event->type() == QEvent::TouchCancel) {
        CancelTouches();
        event->accept();
        return;
    }
    engine::Input& input = appHost->GetEngine().input();
    for (const QEventPoint& point : event->points()) {
        const int id = point.id();
        const engine::Vector2 at = ToScreen(point.position());
        switch (point.state()) {
            case QEventPoint::Pressed:
                // The first finger down is also the pointer: panning and taps read the pointer.
                if (activeTouches.empty() && !pointerFinger) {
                    pointerFinger = id;
                    input.PointerDown(at, 0);
                }
                activeTouches.insert(id);
                input.TouchBegin(id, at);
                break;
            case QEventPoint::Updated:
                if (pointerFinger == id) input.PointerMove(at);
                input.TouchMove(id, at);
                break;
            case QEventPoint::Released:
                activeTouches.erase(id);
                input.TouchEnd(id, at);
                if (pointerFinger == id) {
                    input.PointerUp(at, 0);
                    pointerFinger.reset();
                }
                break;
            default:
                break;
        }
    }
    event->accept();
}

// Another item took the fingers away: the engine must not wait for their release.
void SceneView::touchUngrabEvent() { CancelTouches(); }

void SceneView::CancelTouches() {
    if (appHost) {
        engine::Input& input = appHost->GetEngine().input();
        for (const int id : activeTouches) input.TouchCancel(id);
        if (pointerFinger) input.PointerUp({input.mousePosition().x, input.mousePosition().y}, 0);
    }
    activeTouches.clear();
    pointerFinger.reset();
}

void SceneView::keyPressEvent(QKeyEvent* event) {
    const auto key = EngineKey(event->key());
    if (!appHost || !key) {
        event->ignore();
        return;
    }
    // A held key is one press to the engine.
    if (!event->isAutoRepeat()) appHost->GetEngine().input().KeyDown(*key);
    event->accept();
}

void SceneView::keyReleaseEvent(QKeyEvent* event) {
    const auto key = EngineKey(event->key());
    if (!appHost || !key) {
        event->ignore();
        return;
    }
    if (!event->isAutoRepeat()) appHost->GetEngine().input().KeyUp(*key);
    event->accept();
}

void SceneView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickFramebufferObject::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) UpdateScreen();
}

void SceneView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) UpdateScreen();
}

}  // namespace tarvisk::frontend
