#include "ui/PictureBox.h"

#include "layout/Twips.h"
#include "ui/Palette.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

namespace {

constexpr int border_px = 1;

// The marker: a ring around the point, wide enough to see beside the lines it stands on.
constexpr double markerRadius_px = 5;
constexpr double markerPen_px = 2;

}  // namespace

PictureBox::PictureBox(QWidget* parent, double width_twips, double height_twips, const QColor& background,
                       const QFont& font)
    : QFrame(parent)
    , canvas_(TwipSize(width_twips, height_twips) - QSize(2 * border_px, 2 * border_px), background, font)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(border_px);
    resize(TwipSize(width_twips, height_twips));
    canvas_.onChanged([this] { update(); });
    canvas_.onWholePicture([this] { marker_.reset(); });
}

void PictureBox::clear()
{
    canvas_.clear();
    marker_.reset();
}

void PictureBox::setMarker(std::optional<QPointF> at_twips)
{
    marker_ = at_twips;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // What the painter really paints on: the screen's backing store, or the image a widget is rendered into.
    // A scaled screen shows the same picture drawn at its own resolution, not the pixels blown up.
    const qreal ratio = painter.paintEngine()->paintDevice()->devicePixelRatio();
    painter.drawImage(QPoint(border_px, border_px), canvas_.imageAt(ratio));
    // The marker only points at something: painted on the screen over the image, so the image stays what was drawn.
    if (marker_) {
        painter.setClipRect(QRect(QPoint(border_px, border_px), canvas_.image().size()));
        painter.setPen(QPen(markBlue(), markerPen_px));
        painter.setBrush(Qt::NoBrush);
        // Around the middle of the point's pixel, as crisp as the lines.
        const QPointF centre = QPointF(TwipsToPixels(marker_->x()), TwipsToPixels(marker_->y()))
            + QPointF(border_px + 0.5, border_px + 0.5);
        painter.drawEllipse(centre, markerRadius_px, markerRadius_px);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const QPointF inside = event->position() - QPointF(border_px, border_px);
    Q_EMIT mouseDown(event->button(), event->modifiers(), float(PixelsToTwips(inside.x())),
                     float(PixelsToTwips(inside.y())));
    QFrame::mousePressEvent(event);
}
