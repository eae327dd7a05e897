#pragma once
// The photo read upright, and the draw's lines and names painted over it.

#include "camera/OverlayScene.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QPainter;

/// The largest image the photo reader accepts (MiB of decoded pixels): a
/// photo of 100 megapixels and more.
constexpr int largestPhoto_mib = 1024;

/// The photo as Qt reads it with its orientation tag applied; none when Qt
/// cannot read it.
[[nodiscard]] std::optional<QImage> ReadUprightPhoto(const QByteArray& bytes);

/// A photo as it is laid over: its file's bytes (for the tags) and its upright image.
struct Photo {
    QByteArray bytes;
    QImage image;
};

/// The photo at `path`; none when the file cannot be read or Qt cannot read the image.
[[nodiscard]] std::optional<Photo> ReadPhotoFile(const QString& path);

/// What the overlay shows besides the scene: the names come from the table.
struct OverlayContent {
    const OverlayScene* scene = nullptr;
    const PointTable* table = nullptr;
    QString caption;  ///< the viewpoint and the camera's figures, one line
};

/// Paints the overlay for a photo shown `scale` device pixels to a photo
/// pixel on a `deviceWidth` × `deviceHeight` area, the photo's corner at
/// the origin: lines with a light halo, the targets' names with leader
/// lines, the caption in the bottom-left corner.
void PaintOverlay(QPainter& painter, const OverlayContent& content, double scale, double deviceWidth,
                  double deviceHeight);

/// The photo with the overlay painted over it at its own size.
QImage ComposeOverlay(const QImage& photo, const OverlayContent& content);
