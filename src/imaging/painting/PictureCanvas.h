#pragma once
// The picture as it is drawn: a persistent image at one pixel per 15 twips,
// drawn on in twips, and what was drawn on it since the last clear, so that a
// screen with more device pixels can be given the same picture at its own
// resolution. No widget: a command paints on it offscreen, the window shows it.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QStaticText>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class PictureCanvas {
    // What is drawn, in pixels of the persistent image.
    struct Line {
        QPoint from, to;  // pixels of the persistent image
        QColor colour;
        bool operator==(const Line&) const = default;
    };
    struct Text {
        QPoint topLeft;
        QString text;
        bool operator==(const Text&) const = default;
    };
    using Drawing = std::variant<Line, Text>;

public:
    /// A canvas of `size_px` filled with `background`, its texts in `font`.
    PictureCanvas(QSize size_px, const QColor& background, const QFont& font);

    /// Fills the image with the background colour and forgets what was drawn.
    void clear();
    /// A solid one-pixel line from the first point up to, not including, the last, in twips.
    void drawLine(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour);
    /// Text in the picture's font and foreground colour, its top-left corner at the point, background untouched.
    void drawText(double x_twips, double y_twips, const QString& text);

    /// Draws many lines and texts with one painter: as drawLine and drawText,
    /// done once the drawer goes out of scope.
    class Drawer {
    public:
        ~Drawer();
        Drawer(const Drawer&) = delete;
        Drawer& operator=(const Drawer&) = delete;
        void line(double x1_twips, double y1_twips, double x2_twips, double y2_twips, const QColor& colour);
        void text(double x_twips, double y_twips, const QString& text);

    private:
        friend class PictureCanvas;
        Drawer(PictureCanvas& canvas, bool wholePicture);
        void startPainting();
        PictureCanvas& canvas_;
        bool wholePicture_;
        std::vector<Drawing> drawn_;  // for a whole picture, until the end
        std::optional<QPainter> imagePainter_;
        std::optional<QPainter> screenPainter_;  // only while a screen keeps a copy of its own
    };
    Drawer drawer() { return Drawer(*this, false); }
    /// A drawer for a whole new picture: the canvas is cleared and what was
    /// drawn is painted once the drawer goes out of scope, or left as it is
    /// when it is what the canvas already holds.
    Drawer redrawer() { return Drawer(*this, true); }

    /// The persistent image, one pixel per 15 twips whatever the screen: what is saved.
    const QImage& image() const { return image_; }
    /// The same picture drawn for a screen of `ratio` device pixels per pixel.
    const QImage& imageAt(qreal ratio);

    /// Called after every change of the image (to show it), and after every
    /// whole picture, drawn or found unchanged (to drop what pointed into the old one).
    void onChanged(std::function<void()> changed) { changed_ = std::move(changed); }
    void onWholePicture(std::function<void()> done) { wholePictureDone_ = std::move(done); }

private:
    static bool sameDrawings(const std::vector<Drawing>& a, const std::vector<Drawing>& b);
    void paint(QPainter& painter, QImage& target, const Drawing& drawing) const;
    void redrawScreenImage(qreal ratio);
    void changed() const;

    /// The text laid out once: redraws paint the same labels again and again.
    const QStaticText& laidOut(const QString& text) const;

    QImage image_;
    QColor background_;
    QColor foreground_ = Qt::black;
    QFont font_;
    std::vector<Drawing> drawings_;
    QImage screenImage_;
    mutable QHash<QString, QStaticText> laidOutTexts_;
    std::function<void()> changed_;
    std::function<void()> wholePictureDone_;
};
