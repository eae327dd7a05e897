#pragma once
// The picture box: a persistent image that is exactly its drawing area,
// drawn on in twips and repainted from that image only.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QImage>

class PictureBox : public QFrame {
    Q_OBJECT

public:
    /// A picture box of `width_twips` × `height_twips` outside, with a one-pixel border.
    PictureBox(QWidget* parent, double width_twips, double height_twips, const QColor& background, const QFont& font);

    /// Fills the image with the background colour.
    void clear();
    /// A solid one-pixel line between two points in twips.
    void drawLine(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour);
    /// Text in the picture's font and foreground colour, its top-left corner at the point, background untouched.
    void drawText(double x_twips, double y_twips, const QString& text);

    const QImage& image() const { return image_; }

    /// Mouse-button codes of the mouse-down event.
    static constexpr int leftButton = 1;
    static constexpr int rightButton = 2;
    static constexpr int middleButton = 4;

Q_SIGNALS:
    /// A mouse button went down at (x, y) in twips of the drawing area; shift: 1 Shift, 2 Ctrl, 4 Alt.
    void mouseDown(int button, int shift, float x_twips, float y_twips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage image_;
    QColor background_;
    QColor foreground_ = Qt::black;
    QFont font_;
};
