#pragma once

#include <QQuickImageProvider>

namespace tarvisk::frontend {

// "image://map/<panel>/<n>": the latest picture of the map panel of that name (the minimap), for QML's
// Image, which asks from a thread of its own; the panel hands its pictures over under a lock.
// Transparent while there is none.
class MapImageProvider : public QQuickImageProvider {
public:
    MapImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace tarvisk::frontend
