#include "ui/PictureBox.h"

#include "ui/Twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int border_px = 1;

}  // namespace

PictureBox::PictureBox(QWidget* parent, double width_twips, double height_twips, const QColor& background,
                       const QFont& font)
    : QFrame(parent)
    , image_(TwipSize(width_twips, height_twips) - QSize(2 * border_px, 2 * border_px), QImage::Format_RGB32)
    , background_(background)
    , font_(font)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(border_px);
    resize(TwipSize(width_twips, height_twips));
    clear();
}

void PictureBox::clear()
{
    image_.fill(background_);
    update();
}

void PictureBox::drawLine(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour)
{
    QPainter painter(&image_);
    painter.setPen(QPen(colour, 0));
    painter.drawLine(QPoint(TwipsToPixels(x1_twips), TwipsToPixels(y1_twips)),
                     QPoint(TwipsToPixels(x2_twips), TwipsToPixels(y2_twips)));
    update();
}

void PictureBox::drawText(double x_twips, double y_twips, const QString& text)
{
    QPainter painter(&image_);
    painter.setPen(foreground_);
    painter.setFont(font_);
    const QPoint topLeft(TwipsToPixels(x_twips), TwipsToPixels(y_twips));
    painter.drawText(QRect(topLeft, image_.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(QPoint(border_px, border_px), image_);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    int button = 0;
    if (event->button() == Qt::LeftButton)
        button = leftButton;
    else if (event->button() == Qt::RightButton)
        button = rightButton;
    else if (event->button() == Qt::MiddleButton)
        button = middleButton;
    const Qt::KeyboardModifiers m = event->modifiers();
    const int shift
        = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    const QPointF inside = event->position() - QPointF(border_px, border_px);
    Q_EMIT mouseDown(button, shift, float(PixelsToTwips(inside.x())), float(PixelsToTwips(inside.y())));
    QFrame::mousePressEvent(event);
}
