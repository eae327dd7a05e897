#pragma once
// The photo with the overlay as the file the user keeps.

#include "overlay/OverlayPainter.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

enum class CompositeFormat { Png, Jpeg };

/// The format a composite's name asks for: PNG for ".png", JPEG for
/// ".jpg" and ".jpeg" (any case); none for another name.
std::optional<CompositeFormat> CompositeFormatOfName(const QString& path);

/// The quality a JPEG composite is written at.
constexpr int compositeJpegQuality = 92;

/// `photo` (read upright from `photoBytes`) with the overlay, encoded: a
/// PNG, or a JPEG that keeps the photo's EXIF tags with the orientation set
/// upright; none when it cannot be encoded.
[[nodiscard]] std::optional<QByteArray> EncodeComposite(const QImage& photo, const QByteArray& photoBytes,
                                                        const OverlayContent& content, CompositeFormat format);
