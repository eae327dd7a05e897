#include "overlay/CompositeFile.h"

#include "camera/PhotoTagsModule.h"

#include <QBuffer>
#include <QImageWriter>

std::optional<CompositeFormat> CompositeFormatOfName(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(u".png"))
        return CompositeFormat::Png;
    if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg"))
        return CompositeFormat::Jpeg;
    return std::nullopt;
}

std::optional<QByteArray> EncodeComposite(const QImage& photo, const QByteArray& photoBytes,
                                          const OverlayContent& content, CompositeFormat format)
{
    const QImage composite = ComposeOverlay(photo, content);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == CompositeFormat::Png ? "png" : "jpeg");
    if (format == CompositeFormat::Jpeg)
        writer.setQuality(compositeJpegQuality);
    if (!writer.write(composite))
        return std::nullopt;
    // A JPEG keeps what the camera wrote about itself; a PNG has no place for it that readers agree on.
    if (format == CompositeFormat::Png)
        return buffer.data();
    return WithTagsOfOnDemand(buffer.data(), photoBytes);
}
