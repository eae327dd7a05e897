#include "ui/Controls.h"

#include "ui/Palette.h"
#include "layout/Twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

QLabel* AddLabel(QWidget* container, const QString& caption, double left, double top, double width, double height,
                 const QColor& textColour)
{
    auto* label = new QLabel(caption, container);
    label->setGeometry(TwipRect(left, top, width, height));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    SetBackground(label, windowGrey());
    SetTextColour(label, textColour);
    return label;
}

QLabel* AddVerticalLabel(QWidget* container, const QString& caption, double left, double top, double width,
                         double height)
{
    // Wrapped within a one-character width: each character on its own line, blanks at the breaks vanish.
    QStringList lines;
    for (QChar c : caption)
        if (!c.isSpace())
            lines << QString(c);
    QLabel* label = AddLabel(container, lines.join(u'\n'), left, top, width, height);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

namespace {

// The classic frame: an etched outline with the caption set into its top edge.
// It is also the cheaper one to show: the default style paints its frame from
// a stretched pixmap, which for a frame this tall Qt spreads over worker
// threads the first time, and the first frame of the window waits for them.
QStyle* EtchedFrameStyle()
{
    // One for the whole run, going with the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(qApp);
    }
    return style;
}

}  // namespace

QGroupBox* AddFrame(QWidget* container, const QString& caption, double left, double top, double width, double height,
                    const QColor& captionColour)
{
    auto* frame = new QGroupBox(caption, container);
    if (QStyle* etched = EtchedFrameStyle())
        frame->setStyle(etched);  // the frame only: its controls keep the window's style
    frame->setGeometry(TwipRect(left, top, width, height));
    SetBackground(frame, windowGrey());
    SetTextColour(frame, captionColour);
    return frame;
}

QPushButton* AddButton(QWidget* container, const QString& caption, double left, double top, double width, double height)
{
    auto* button = new QPushButton(caption, container);
    button->setGeometry(TwipRect(left, top, width, height));
    return button;
}

QWidget* AddLine(QWidget* container, double x1, double y1, double x2, double y2, const QColor& colour)
{
    // A line covers the pixels from its first point up to, not including, its last.
    const int left = TwipsToPixels(std::min(x1, x2));
    const int top = TwipsToPixels(std::min(y1, y2));
    const int width = std::max(1, TwipsToPixels(std::max(x1, x2)) - left);
    const int height = std::max(1, TwipsToPixels(std::max(y1, y2)) - top);
    auto* line = new QWidget(container);
    line->setGeometry(left, top, width, height);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetBackground(line, colour);
    return line;
}

void AddEdgeLines(QWidget* container, std::span<const EdgeLine> lines)
{
    for (const EdgeLine& line : lines)
        AddLine(container, line.x1, line.y1, line.x2, line.y2, line.white ? edgeWhite() : inkBlack());
}

void AddSunkenEdge(QWidget* container, double left, double top, double width, double height)
{
    const double p = twipsPerPixel;
    const EdgeLine edges[] = {
        {left, top - p, left + width, top - p, false},                       // top
        {left - p, top - p, left - p, top + height, false},                  // left
        {left + width + p, top - p, left + width + p, top + height, true},   // right
        {left - p, top + height, left + width + 2 * p, top + height, true},  // bottom
    };
    AddEdgeLines(container, edges);
}
