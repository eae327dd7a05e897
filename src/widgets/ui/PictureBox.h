#pragma once
// The picture box: the picture's canvas shown as exactly its drawing area,
// repainted from the canvas only, with a marker over it and its clicks in twips.

#include "painting/PictureCanvas.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPointF>

#include <optional>

class PictureBox : public QFrame {
    Q_OBJECT

public:
    using Drawer = PictureCanvas::Drawer;

    /// A picture box of `width_twips` × `height_twips` outside, with a one-pixel border.
    PictureBox(QWidget* parent, double width_twips, double height_twips, const QColor& background, const QFont& font);

    /// What is drawn and saved; painting on it shows here.
    PictureCanvas& canvas() { return canvas_; }
    const QImage& image() const { return canvas_.image(); }

    /// Fills the picture with the background colour and takes the marker away.
    void clear();
    void drawLine(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour)
    {
        canvas_.drawLine(x1_twips, y1_twips, x2_twips, y2_twips, colour);
    }
    void drawText(double x_twips, double y_twips, const QString& text) { canvas_.drawText(x_twips, y_twips, text); }
    Drawer drawer() { return canvas_.drawer(); }
    /// As the canvas's, and the marker goes as with a clear.
    Drawer redrawer() { return canvas_.redrawer(); }

    /// A small ring shown over the picture at a point (twips), or none; never
    /// part of the image, and gone with the next clear or whole picture.
    void setMarker(std::optional<QPointF> at_twips);
    std::optional<QPointF> marker() const { return marker_; }

Q_SIGNALS:
    /// A mouse button went down at (x, y) in twips of the drawing area.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x_twips, float y_twips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PictureCanvas canvas_;
    std::optional<QPointF> marker_;
};
