#include "ui/WindowFrame.h"

#include "layout/Twips.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// The frame the window manager put around the last window it framed: the
// best guess for the next window before it is framed itself.
QMargins& LastKnownFrame()
{
    static QMargins frame;
    return frame;
}

QSize Total(const QMargins& m) { return {m.left() + m.right(), m.top() + m.bottom()}; }

// Keeps one window at its outer rectangle: sized before every showing with
// the frame known so far, corrected once the window manager has framed it.
class OuterFrameKeeper : public QObject {
public:
    OuterFrameKeeper(QWidget* window, const OuterRect_twips& outer, Border border)
        : QObject(window)
        , window_(window)
        , outer_(TwipRect(outer.left, outer.top, outer.width, outer.height))
        , border_(border)
    {
        window->installEventFilter(this);
        apply(LastKnownFrame(), true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            apply(LastKnownFrame(), !framed_);
            // Some platforms know the frame as soon as the window is up, and send no move for it.
            QMetaObject::invokeMethod(this, &OuterFrameKeeper::checkFrame, Qt::QueuedConnection);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            checkFrame();  // a window manager tells its frame when it has framed the window
            break;
        default:
            break;
        }
        return false;
    }

private:
    void checkFrame()
    {
        if (!window_->isVisible() || !window_->windowHandle())
            return;
        const QMargins frame = window_->windowHandle()->frameMargins();
        // Shown again, a window is framed anew a moment later: no frame yet is not no frame.
        if (frame.isNull() && !applied_.isNull())
            return;
        if (!framed_ || frame != applied_) {
            LastKnownFrame() = frame;
            apply(frame, true);
            framed_ = true;
        }
    }

    // Sizes the client for `frame`; places the frame too when asked: at first
    // and whenever the frame changes, not on a later showing, which keeps
    // the window where the user moved it.
    void apply(const QMargins& frame, bool place)
    {
        applied_ = frame;
        const QSize hint = window_->minimumSizeHint();
        const QRect controls = window_->childrenRect();
        const QSize needed = hint.isValid() ? hint : QSize(controls.right() + 1, controls.bottom() + 1);
        const QSize client = ClientSizeFor(outer_.size(), Total(frame), needed, std::max(0, controls.left()));
        if (border_ == Border::Fixed)
            window_->setFixedSize(client);
        else
            window_->resize(client);
        if (place && window_->frameGeometry().topLeft() != outer_.topLeft())
            window_->move(outer_.topLeft());  // a window's position is that of its frame
    }

    QWidget* window_;
    QRect outer_;
    Border border_;
    QMargins applied_;
    bool framed_ = false;
};

}  // namespace

QSize ClientSizeFor(QSize outer, QSize frame, QSize controls, int margin)
{
    auto side = [margin](int inside, int needed) { return inside >= needed ? inside : needed + margin; };
    return {side(outer.width() - frame.width(), controls.width()),
            side(outer.height() - frame.height(), controls.height())};
}

void PlaceWindow(QWidget* window, const OuterRect_twips& outer, Border border)
{
    new OuterFrameKeeper(window, outer, border);
}

void SetFixedDialogFlags(QWidget* window, FrameButtons buttons)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (buttons == FrameButtons::WithMinMax)
        flags |= Qt::WindowMinMaxButtonsHint;
    window->setWindowFlags(flags);
}
