/*
 * Serves QML's camera pictures by copying the view's latest frame into a new QImage, or by filling
 * one of the same size with black when no usable frame is there.
 */
#include "frontend/CameraImageProvider.h"

#include "mapview/panels/CameraView.h"

#include <cstring>

namespace tarvisk::frontend {

QImage CameraImageProvider::requestImage(const QString&, QSize* size, const QSize& requestedSize) {
    const auto frame = CameraView::LatestFrame();
    QImage picture(CameraView::FRAME_WIDTH, CameraView::FRAME_HEIGHT, QImage::Format_RGB16);
    // The row copies read width * height * 2 bytes, so a frame of another length is not touched.
    if (frame && static_cast<std::int32_t>(frame->size()) == CameraView::FRAME_SIZE) {
        // RGB 5-6-5, low byte first: the 16-bit pixels of a little-endian machine, row by row.
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(picture.scanLine(y), frame->data() + static_cast<std::size_t>(y) * picture.width() * 2,
                        static_cast<std::size_t>(picture.width()) * 2);
    } else {
        picture.fill(Qt::black);
    }
    // Reports the unscaled size, whatever size was requested.
    if (size) *size = picture.size();
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        return picture.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

}  // namespace tarvisk::frontend
