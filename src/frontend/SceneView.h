#pragma once

#include "engine/math/Vector2.h"

#include <QQuickFramebufferObject>

#include <optional>
#include <set>

namespace tarvisk::frontend {

class AppHost;

// The engine's scene drawn with OpenGL through the main camera, redrawn after every engine frame. It also
// feeds the engine's input: pointer, wheel, touch and keys, in the engine's bottom-left pixel coordinates,
// and tells the control tree the screen's size.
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    qreal PixelRatio() const;
    engine::Vector2 ToScreen(QPointF itemPoint) const;
    void UpdateScreen();
    void CancelTouches();

    AppHost* appHost = nullptr;
    std::set<int> activeTouches;
    // The finger fed as the pointer as well, while it is down.
    std::optional<int> pointerFinger;
};

}  // namespace tarvisk::frontend
