#pragma once
// The photo shown scaled to fit, with the overlay over it: the wheel zooms
// about the cursor, a drag pans, a click names a pixel of the photo.

#include "camera/Camera.h"
#include "overlay/OverlayPainter.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class PhotoView : public QWidget {
public:
    PhotoView(QWidget* parent, const QImage& photo);

    /// What is painted over the photo; none shows the photo alone. The
    /// content's scene and table must outlive the next call.
    void setOverlay(const std::optional<OverlayContent>& content);
    /// The pixels the user gave, marked whether or not a camera is found yet.
    void setMarks(const std::vector<PixelPoint>& marks);

    /// The pixel of the upright photo under the device pixel at `position`, at its centre.
    PixelPoint photoPixelAt(const QPointF& position) const;

    /// A click (not a drag) at a pixel of the photo.
    std::function<void(const PixelPoint&)> clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fit();
    double fitScale() const;

    const QImage& photo_;
    QImage shown_;  // the photo at the scale shown, while it is smaller than the photo itself
    double shownScale_ = 0;
    double scale_ = 1;  // device pixels per photo pixel
    QPointF corner_;    // where the photo's top-left corner is shown
    bool fitted_ = true;  // until the user zooms or pans, the photo follows the window's size
    std::optional<OverlayContent> overlay_;
    std::vector<PixelPoint> marks_;

    std::optional<QPointF> pressedAt_;
    QPointF cornerAtPress_;
    bool panning_ = false;
};
