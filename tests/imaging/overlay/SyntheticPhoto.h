#pragma once
// A photo for the overlay's tests, made in memory.

#include "camera/Camera.h"
#include "camera/PhotoTags.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <optional>

namespace camera_test {

/// A sky over a darker land, `upright` as it is seen, stored turned as
/// `orientation` says and tagged so, as a JPEG.
inline QByteArray SyntheticPhoto(const ImageSize& upright, int orientation, PhotoTags tags = {})
{
    QImage image(int(upright.width_px), int(upright.height_px), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(150, 190, 230));
    painter.fillRect(QRect(0, image.height() * 2 / 3, image.width(), image.height() / 3), QColor(70, 90, 60));
    painter.end();
    // Orientation 6: the stored image is to be turned a quarter clockwise to stand upright.
    if (orientation == 6)
        image = image.transformed(QTransform().rotate(-90));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    EXPECT_TRUE(writer.write(image));
    tags.orientation = orientation;
    const std::optional<QByteArray> tagged = WithPhotoTags(buffer.data(), tags);
    EXPECT_TRUE(tagged);
    return tagged.value_or(QByteArray());
}

}  // namespace camera_test
