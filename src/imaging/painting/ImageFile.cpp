#include "painting/ImageFile.h"

#include "io/FileWrite.h"

#include <QBuffer>
#include <QImage>

bool WriteBitmap(const QImage& image, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "BMP") && WriteFileAtomically(path, bytes);
}
