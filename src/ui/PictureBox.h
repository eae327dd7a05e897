#pragma once
// The picture box: a persistent image that is exactly its drawing area,
// drawn on in twips and repainted from that image only.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QStaticText>

#include <optional>
#include <variant>
#include <vector>

class PictureBox : public QFrame {
    Q_OBJECT

    // What is drawn, in pixels of the persistent image.
    struct Line {
        QPoint from, to;  // pixels of the persistent image
        QColor colour;
        bool dashed = false;
        bool operator==(const Line&) const = default;
    };
    struct Circle {
        QPoint centre;
        int radius_px = 0;
        QColor colour;
        bool filled = false;
        bool operator==(const Circle&) const = default;
    };
    struct Text {
        QPoint topLeft;
        QString text;
        bool operator==(const Text&) const = default;
    };
    using Drawing = std::variant<Line, Text, Circle>;

public:
    /// A picture box of `width_twips` × `height_twips` outside, with a one-pixel border.
    PictureBox(QWidget* parent, double width_twips, double height_twips, const QColor& background, const QFont& font);

    /// Fills the image with the background colour.
    void clear();
    /// A solid one-pixel line from the first point up to, not including, the last, in twips.
    void drawLine(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour);
    /// Text in the picture's font and foreground colour, its top-left corner at the point, background untouched.
    void drawText(double x_twips, double y_twips, const QString& text);

    /// Draws many lines and texts with one painter: as drawLine and drawText,
    /// shown once the drawer goes out of scope.
    class Drawer {
    public:
        ~Drawer();
        Drawer(const Drawer&) = delete;
        Drawer& operator=(const Drawer&) = delete;
        void line(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour,
                  bool dashed = false);
        void text(double x_twips, double y_twips, const QString& text);
        /// A one-pixel ring, or a disc, of `radius_px` around the point's pixel.
        void circle(double x_twips, double y_twips, int radius_px, const QColor& colour, bool filled);

    private:
        void add(const Drawing& drawing);
        friend class PictureBox;
        Drawer(PictureBox& picture, bool wholePicture);
        void startPainting();
        PictureBox& picture_;
        bool wholePicture_;
        std::vector<Drawing> drawn_;  // for a whole picture, until the end
        std::optional<QPainter> imagePainter_;
        std::optional<QPainter> screenPainter_;  // only while the screen keeps a copy of its own
    };
    Drawer drawer() { return Drawer(*this, false); }
    /// A drawer for a whole new picture: the picture is cleared and what was
    /// drawn is painted once the drawer goes out of scope, or, when it is what
    /// the picture already shows, only the marker goes as with a clear.
    Drawer redrawer() { return Drawer(*this, true); }

    /// The size (px) `text` takes when drawn in the picture's font.
    QSizeF textSize(const QString& text) const;

    /// The persistent image, one pixel per 15 twips whatever the screen: what is saved.
    const QImage& image() const { return image_; }

    /// A small ring shown over the picture at a point (twips), or none; never
    /// part of the image, and gone with the next clear.
    void setMarker(std::optional<QPointF> at_twips);
    std::optional<QPointF> marker() const { return marker_; }

Q_SIGNALS:
    /// A mouse button went down at (x, y) in twips of the drawing area.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x_twips, float y_twips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:

    static bool sameDrawings(const std::vector<Drawing>& a, const std::vector<Drawing>& b);
    void paint(QPainter& painter, QImage& target, const Drawing& drawing) const;
    /// The screen's copy of the image at `ratio` device pixels per pixel, drawn afresh from the drawings.
    void redrawScreenImage(qreal ratio);

    /// The text laid out once: redraws paint the same labels again and again.
    const QStaticText& laidOut(const QString& text) const;

    QImage image_;
    QColor background_;
    QColor foreground_ = Qt::black;
    QFont font_;
    // What has been drawn since the last clear, so that a screen with more
    // device pixels gets the same picture drawn at its own resolution.
    std::vector<Drawing> drawings_;
    QImage screenImage_;
    std::optional<QPointF> marker_;
    mutable QHash<QString, QStaticText> laidOutTexts_;
};
