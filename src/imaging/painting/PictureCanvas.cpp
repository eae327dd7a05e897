#include "painting/PictureCanvas.h"

#include "layout/Twips.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// More than one picture's labels, few enough to keep.
constexpr qsizetype largestLaidOutTexts = 64;

// The device pixels that one pixel of the persistent image covers on a screen of `ratio`.
QRect DeviceBlock(QPoint pixel, qreal ratio)
{
    const int left = int(std::floor(pixel.x() * ratio));
    const int top = int(std::floor(pixel.y() * ratio));
    return QRect(QPoint(left, top),
                 QPoint(int(std::ceil((pixel.x() + 1) * ratio)) - 1, int(std::ceil((pixel.y() + 1) * ratio)) - 1));
}

}  // namespace

// Compared by alternative without the variant's own comparison, which could throw in a destructor.
bool PictureCanvas::sameDrawings(const std::vector<Drawing>& a, const std::vector<Drawing>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Drawing& x, const Drawing& y) {
        if (const auto* line = std::get_if<Line>(&x)) {
            const auto* other = std::get_if<Line>(&y);
            return other && *line == *other;
        }
        const auto* text = std::get_if<Text>(&x);
        const auto* other = std::get_if<Text>(&y);
        return text && other && *text == *other;
    });
}

PictureCanvas::PictureCanvas(QSize size_px, const QColor& background, const QFont& font)
    : image_(size_px, QImage::Format_RGB32)
    , background_(background)
    , font_(font)
{
    clear();
}

void PictureCanvas::clear()
{
    image_.fill(background_);
    if (!screenImage_.isNull())
        screenImage_.fill(background_);
    drawings_.clear();
    changed();
}

void PictureCanvas::changed() const
{
    if (changed_)
        changed_();
}

void PictureCanvas::drawLine(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour)
{
    drawer().line(x1_twips, y1_twips, x2_twips, y2_twips, colour);
}

void PictureCanvas::drawText(double x_twips, double y_twips, const QString& text)
{
    drawer().text(x_twips, y_twips, text);
}

PictureCanvas::Drawer::Drawer(PictureCanvas& canvas, bool wholePicture)
    : canvas_(canvas)
    , wholePicture_(wholePicture)
{
    if (!wholePicture_)
        startPainting();
}

void PictureCanvas::Drawer::startPainting()
{
    imagePainter_.emplace(&canvas_.image_);
    if (!canvas_.screenImage_.isNull())
        screenPainter_.emplace(&canvas_.screenImage_);
}

PictureCanvas::Drawer::~Drawer()
{
    if (wholePicture_) {
        // The same picture again (a redraw of an unchanged file) is already there to the pixel.
        if (!sameDrawings(drawn_, canvas_.drawings_)) {
            canvas_.clear();
            startPainting();
            for (const Drawing& drawing : drawn_) {
                canvas_.paint(*imagePainter_, canvas_.image_, drawing);
                if (screenPainter_)
                    canvas_.paint(*screenPainter_, canvas_.screenImage_, drawing);
            }
            canvas_.drawings_ = std::move(drawn_);
        }
    }
    imagePainter_.reset();  // the painting is done before the picture is shown again
    screenPainter_.reset();
    if (wholePicture_ && canvas_.wholePictureDone_)
        canvas_.wholePictureDone_();
    canvas_.changed();
}

void PictureCanvas::Drawer::line(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour)
{
    const Drawing line = Line{QPoint(TwipsToPixels(x1_twips), TwipsToPixels(y1_twips)),
                              QPoint(TwipsToPixels(x2_twips), TwipsToPixels(y2_twips)), colour};
    if (wholePicture_) {
        drawn_.push_back(line);
        return;
    }
    canvas_.paint(*imagePainter_, canvas_.image_, line);
    if (screenPainter_)
        canvas_.paint(*screenPainter_, canvas_.screenImage_, line);
    canvas_.drawings_.push_back(line);
}

void PictureCanvas::Drawer::text(double x_twips, double y_twips, const QString& text)
{
    const Drawing drawn = Text{QPoint(TwipsToPixels(x_twips), TwipsToPixels(y_twips)), text};
    if (wholePicture_) {
        drawn_.push_back(drawn);
        return;
    }
    canvas_.paint(*imagePainter_, canvas_.image_, drawn);
    if (screenPainter_)
        canvas_.paint(*screenPainter_, canvas_.screenImage_, drawn);
    canvas_.drawings_.push_back(drawn);
}

void PictureCanvas::paint(QPainter& painter, QImage& target, const Drawing& drawing) const
{
    const qreal ratio = target.devicePixelRatio();
    if (const auto* line = std::get_if<Line>(&drawing)) {
        // The last pixel keeps what was under it, as on the system's picture
        // boxes: a line is as long as its twips, rounded. The painter paints
        // straight into the image, so what lies there can be read in between.
        if (ratio == 1) {
            // One pixel of the image is one of the device: it is read and put back as such.
            const bool lastInside = target.rect().contains(line->to);
            const QRgb under = lastInside ? target.pixel(line->to) : QRgb();
            painter.setPen(QPen(line->colour, 0));
            painter.drawLine(line->from, line->to);
            if (lastInside) {
                painter.setPen(QPen(QColor::fromRgb(under), 0));
                painter.drawPoint(line->to);
            }
            return;
        }
        const QRect last = DeviceBlock(line->to, ratio).intersected(target.rect());
        const QImage under = last.isEmpty() ? QImage() : target.copy(last);
        // One pixel of the image wide, along the middle of its device pixels.
        painter.setPen(QPen(line->colour, 1, Qt::SolidLine, Qt::SquareCap));
        const QPointF middle(0.5, 0.5);
        painter.drawLine(QPointF(line->from) + middle, QPointF(line->to) + middle);
        if (!under.isNull()) {
            painter.save();
            painter.resetTransform();  // `last` is in device pixels
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(last.topLeft(), under);
            painter.restore();
        }
    } else if (const auto* text = std::get_if<Text>(&drawing)) {
        painter.setPen(foreground_);
        painter.setFont(font_);
        painter.drawStaticText(text->topLeft, laidOut(text->text));
    }
}

const QStaticText& PictureCanvas::laidOut(const QString& text) const
{
    // The labels of other views come and go: a long session must not gather them all.
    if (laidOutTexts_.size() >= largestLaidOutTexts && !laidOutTexts_.contains(text))
        laidOutTexts_.clear();
    auto found = laidOutTexts_.find(text);
    if (found == laidOutTexts_.end()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), font_);
        found = laidOutTexts_.insert(text, laidOut);
    }
    return *found;
}

const QImage& PictureCanvas::imageAt(qreal ratio)
{
    if (ratio == 1)
        return image_;
    if (screenImage_.isNull() || screenImage_.devicePixelRatio() != ratio)
        redrawScreenImage(ratio);
    return screenImage_;
}

void PictureCanvas::redrawScreenImage(qreal ratio)
{
    const QRect lastBlock = DeviceBlock(QPoint(image_.width() - 1, image_.height() - 1), ratio);
    screenImage_ = QImage(lastBlock.right() + 1, lastBlock.bottom() + 1, QImage::Format_RGB32);
    screenImage_.setDevicePixelRatio(ratio);
    screenImage_.fill(background_);
    QPainter painter(&screenImage_);
    for (const Drawing& drawing : drawings_)
        paint(painter, screenImage_, drawing);
}
