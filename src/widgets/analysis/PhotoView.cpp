#include "analysis/PhotoView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One notch of the wheel zooms by this factor.
constexpr double zoomPerNotch = 1.25;
constexpr double wheelUnitsPerNotch = 120;
// How far the zoom goes: out to a quarter of the fitted size, in to this many device pixels a photo pixel.
constexpr double smallestShareOfFit = 0.25;
constexpr double largestScale = 32;
constexpr double markRadius_px = 6;

const QColor background(128, 128, 128);
const QColor markInk(0, 160, 255);

}  // namespace

PhotoView::PhotoView(QWidget* parent, const QImage& photo)
    : QWidget(parent)
    , photo_(photo)
{
    // The focus stays in the list, where the keyboard chooses the point and Delete removes its match.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::CrossCursor);
}

void PhotoView::setOverlay(const std::optional<OverlayContent>& content)
{
    overlay_ = content;
    update();
}

void PhotoView::setMarks(const std::vector<PixelPoint>& marks)
{
    marks_ = marks;
    update();
}

PixelPoint PhotoView::photoPixelAt(const QPointF& position) const
{
    // A device pixel at (i, j) spans [i, i + 1): its centre is half a pixel in.
    const QPointF centre = position + QPointF(0.5, 0.5) - corner_;
    return {centre.x() / scale_, centre.y() / scale_};
}

double PhotoView::fitScale() const
{
    if (photo_.isNull() || width() <= 0 || height() <= 0)
        return 1;
    return std::min(double(width()) / photo_.width(), double(height()) / photo_.height());
}

void PhotoView::fit()
{
    scale_ = fitScale();
    corner_ = QPointF((width() - photo_.width() * scale_) / 2, (height() - photo_.height() * scale_) / 2);
}

void PhotoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (fitted_)
        fit();
}

void PhotoView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    painter.translate(corner_);
    if (scale_ < 1) {
        // Scaled once per zoom, smoothly: a redraw for a moved match only paints the copy.
        if (shownScale_ != scale_) {
            shown_ = photo_.scaled(std::max(1, int(std::lround(photo_.width() * scale_))),
                                   std::max(1, int(std::lround(photo_.height() * scale_))), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
            shownScale_ = scale_;
        }
        painter.drawImage(QPointF(0, 0), shown_);
    } else {
        shown_ = QImage();
        shownScale_ = 0;
        painter.save();
        painter.scale(scale_, scale_);
        painter.drawImage(QPointF(0, 0), photo_);
        painter.restore();
    }
    if (overlay_)
        PaintOverlay(painter, *overlay_, scale_, photo_.width() * scale_, photo_.height() * scale_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const PixelPoint& mark : marks_) {
        const QPointF at(mark.x_px * scale_, mark.y_px * scale_);
        for (const auto& [ink, width] : {std::pair{QColor(255, 255, 255), 3.0}, std::pair{markInk, 1.5}}) {
            painter.setPen(QPen(ink, width));
            painter.drawEllipse(at, markRadius_px, markRadius_px);
        }
    }
}

void PhotoView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressedAt_ = event->position();
    cornerAtPress_ = corner_;
    panning_ = false;
}

void PhotoView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPointF moved = event->position() - *pressedAt_;
    if (!panning_ && moved.manhattanLength() < QApplication::startDragDistance())
        return;
    panning_ = true;
    fitted_ = false;
    corner_ = cornerAtPress_ + moved;
    update();
}

void PhotoView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedAt_)
        return QWidget::mouseReleaseEvent(event);
    const bool wasClick = !panning_;
    const QPointF at = *pressedAt_;
    pressedAt_.reset();
    panning_ = false;
    if (wasClick && clicked)
        clicked(photoPixelAt(at));
}

void PhotoView::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / wheelUnitsPerNotch;
    if (notches == 0)
        return;
    const double scale
        = std::clamp(scale_ * std::pow(zoomPerNotch, notches), fitScale() * smallestShareOfFit, largestScale);
    // The photo's point under the cursor stays under it.
    const QPointF cursor = event->position() + QPointF(0.5, 0.5);
    corner_ = cursor - (cursor - corner_) * (scale / scale_);
    scale_ = scale;
    fitted_ = false;
    update();
    event->accept();
}
