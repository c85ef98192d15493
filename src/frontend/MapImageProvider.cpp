/*
 * Serves QML's map pictures by copying the named panel's latest RGBA pixels into a new QImage, or
 * gives one transparent pixel when there is no usable picture.
 */
#include "frontend/MapImageProvider.h"

#include "mapview/panels/MapCanvasManager.h"

#include <cstring>

namespace tarvisk::frontend {

QImage MapImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // For "minimap/17" this takes "minimap". The number is not read; a new one makes a new
    // address, for which QML asks again.
    const QString panel = id.section(QLatin1Char('/'), 0, 0);
    const auto image = MapCanvasManager::LatestImage(panel.toStdString());
    QImage picture;
    // The copies below rely on exactly four bytes per pixel.
    if (image && image->width > 0 && image->height > 0 &&
        image->pixels.size() == static_cast<std::size_t>(image->width) * image->height * 4) {
        picture = QImage(image->width, image->height, QImage::Format_RGBA8888);
        for (int y = 0; y < image->height; ++y)
            std::memcpy(picture.scanLine(y), image->pixels.data() + static_cast<std::size_t>(y) * image->width * 4,
                        static_cast<std::size_t>(image->width) * 4);
    } else {
        picture = QImage(1, 1, QImage::Format_RGBA8888);
        picture.fill(Qt::transparent);
    }
    if (size) *size = picture.size();
    // Stretches to the requested shape, unlike the camera's provider, which keeps the proportions.
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        return picture.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

}  // namespace tarvisk::frontend
