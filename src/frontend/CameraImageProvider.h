#pragma once

#include <QQuickImageProvider>

namespace tarvisk::frontend {

// "image://camera/<n>": the USB camera view's latest picture, for QML's Image (which asks from a thread of
// its own; the view hands its frames over under a lock). Black while there is none.
class CameraImageProvider : public QQuickImageProvider {
public:
    CameraImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace tarvisk::frontend
