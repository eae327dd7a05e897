#include "overlay/OverlayPainter.h"

#include "export/LabelPlacement.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Sizes in units of the shorter side over 600, so that a photo and its view in a window read alike.
constexpr double unitsAcrossShorterSide = 600;
constexpr double lineWidth_units = 1.5;
constexpr double haloWidth_units = 4;
constexpr double nameSize_units = 13;
constexpr double captionSize_units = 11;
constexpr double pointRadius_units = 2.5;

const QColor targetInk(220, 0, 0);
const QColor obstacleInk(25, 25, 25);
const QColor halo(255, 255, 255, 170);
const QColor ridgeInk(150, 150, 150);
const QColor terrainSkylineInk(95, 95, 95);
const QColor leaderInk(40, 40, 40);
const QColor captionBackground(255, 255, 255, 200);

QFont GothicOf(double size_px)
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("VL Gothic"), QStringLiteral("sans-serif")});
    font.setPixelSize(std::max(1, int(std::lround(size_px))));
    return font;
}

// The eight directions a name's halo is drawn in, a unit apart.
constexpr std::array<std::pair<int, int>, 8> haloOffsets
    = {{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

QString NameOf(const PointRecord& point) { return point.pointName.trimmed(); }

/// Text with a light outline so it reads on any sky: the glyphs drawn light
/// around it, from the glyph cache, rather than stroked as paths.
void PaintHaloedText(QPainter& painter, const QPointF& baseline, const QString& text, const QFont& font, double unit)
{
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    for (const auto& [dx, dy] : haloOffsets)
        painter.drawText(baseline + QPointF(dx * unit, dy * unit), text);
    painter.setPen(obstacleInk);
    painter.drawText(baseline, text);
}

}  // namespace

std::optional<QImage> ReadUprightPhoto(const QByteArray& bytes)
{
    QImageReader::setAllocationLimit(largestPhoto_mib);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<Photo> ReadPhotoFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Photo photo{file.readAll(), {}};
    std::optional<QImage> image = ReadUprightPhoto(photo.bytes);
    if (!image)
        return std::nullopt;
    photo.image = std::move(*image);
    return photo;
}

void PaintOverlay(QPainter& painter, const OverlayContent& content, double scale, double deviceWidth,
                  double deviceHeight)
{
    const double unit = std::max(1.0, std::min(deviceWidth, deviceHeight) / unitsAcrossShorterSide);
    const auto device = [&](const PixelPoint& p) { return QPointF(p.x_px * scale, p.y_px * scale); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const auto stroke = [&](const std::vector<PixelPoint>& points, const QColor& ink, bool haloPass) {
        QPolygonF polyline;
        for (const PixelPoint& p : points)
            polyline << device(p);
        painter.setPen(QPen(haloPass ? halo : ink, (haloPass ? haloWidth_units : lineWidth_units) * unit, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(polyline);
    };
    // Every halo first, then every line: a halo never covers a line that crosses it. The
    // terrain's ridge lines go under the list's.
    for (const bool haloPass : {true, false})
        for (const OverlayRidge& ridge : content.scene->ridges)
            stroke(ridge.points, ridge.skyline ? terrainSkylineInk : ridgeInk, haloPass);
    for (const bool haloPass : {true, false})
        for (const OverlayLine& line : content.scene->lines)
            stroke(line.points, line.ink == Ink::Red ? targetInk : obstacleInk, haloPass);

    const QFont nameFont = GothicOf(nameSize_units * unit);
    const QFontMetricsF metrics(nameFont);
    std::vector<LabelRequest> requests;
    std::vector<const OverlayPoint*> named;
    for (const OverlayPoint& point : content.scene->points) {
        if (!IsTargetNumber(point.number) || !point.inFrame || NameOf((*content.table)[point.number]).isEmpty())
            continue;
        const QPointF at = device(*point.pixel);
        requests.push_back(
            {at.x(), at.y(), metrics.horizontalAdvance(NameOf((*content.table)[point.number])), metrics.height()});
        named.push_back(&point);
    }
    const QString& caption = content.caption;
    const QFont captionFont = GothicOf(captionSize_units * unit);
    const QFontMetricsF captionMetrics(captionFont);
    const LabelBox captionBox{2 * unit, deviceHeight - captionMetrics.height() - 4 * unit,
                              captionMetrics.horizontalAdvance(caption) + 4 * unit, captionMetrics.height() + 2 * unit};
    const std::vector<std::optional<LabelBox>> boxes
        = PlaceLabels(requests, deviceWidth, deviceHeight,
                      caption.isEmpty() ? std::vector<LabelBox>{} : std::vector<LabelBox>{captionBox});
    for (size_t i = 0; i < boxes.size(); ++i) {
        const QPointF at(requests[i].anchorX, requests[i].anchorY);
        painter.setPen(QPen(halo, 2.5 * unit));
        painter.setBrush(targetInk);
        painter.drawEllipse(at, pointRadius_units * unit, pointRadius_units * unit);
        if (!boxes[i])
            continue;
        const LeaderEnd end = NearestPointOf(*boxes[i], at.x(), at.y());
        if (std::hypot(end.x - at.x(), end.y - at.y()) > pointRadius_units * unit) {
            painter.setPen(QPen(halo, 2.5 * unit));
            painter.drawLine(at, QPointF(end.x, end.y));
            painter.setPen(QPen(leaderInk, 0.8 * unit));
            painter.drawLine(at, QPointF(end.x, end.y));
        }
        PaintHaloedText(painter, QPointF(boxes[i]->left, boxes[i]->top + metrics.ascent()),
                        NameOf((*content.table)[named[i]->number]), nameFont, unit);
    }

    if (!caption.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(captionBackground);
        painter.drawRect(QRectF(captionBox.left, captionBox.top, captionBox.width, captionBox.height));
        painter.setFont(captionFont);
        painter.setPen(obstacleInk);
        painter.drawText(QPointF(captionBox.left + 2 * unit, captionBox.top + unit + captionMetrics.ascent()), caption);
    }
    painter.restore();
}

QImage ComposeOverlay(const QImage& photo, const OverlayContent& content)
{
    QImage composite = photo.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&composite);
    PaintOverlay(painter, content, 1, composite.width(), composite.height());
    painter.end();
    return composite;
}
