#pragma once
// Writing the picture as a Windows bitmap.

#include <QString>

class QImage;

/// Writes `image` as a BMP file at `path` in one operation: into a temporary
/// file beside it, renamed over any old file only when complete, so a
/// failed write leaves an existing file as it was. False on any failure.
[[nodiscard]] bool WriteBitmap(const QImage& image, const QString& path);
