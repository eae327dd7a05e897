#pragma once
// Building blocks placed by twips: labels, frames, buttons and the
// decorative one-pixel lines.

#include <QColor>
#include <QString>

#include <span>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

/// A label at a twip rectangle with the window's grey background.
QLabel* AddLabel(QWidget* container, const QString& caption, double left, double top, double width, double height,
                 const QColor& textColour = QColor(0, 0, 0));

/// A label whose caption reads top to bottom, one character per line.
QLabel* AddVerticalLabel(QWidget* container, const QString& caption, double left, double top, double width,
                         double height);

/// A frame with its caption in `captionColour`; children are placed relative to it.
QGroupBox* AddFrame(QWidget* container, const QString& caption, double left, double top, double width, double height,
                    const QColor& captionColour);

QPushButton* AddButton(QWidget* container, const QString& caption, double left, double top, double width,
                       double height);

/// A one-pixel horizontal or vertical line from (x1, y1) to (x2, y2) in twips.
QWidget* AddLine(QWidget* container, double x1, double y1, double x2, double y2, const QColor& colour);

/// One decorative line of a sunken edge, in twips: black, or white for the lit side.
struct EdgeLine {
    double x1, y1, x2, y2;
    bool white;
};

/// The lines that make borderless fields look sunken.
void AddEdgeLines(QWidget* container, std::span<const EdgeLine> lines);

/// A sunken edge one pixel outside a borderless field at a twip rectangle.
void AddSunkenEdge(QWidget* container, double left, double top, double width, double height);

/// Gives the widget the name the program knows it by, for finding it again.
template <typename Widget> Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
