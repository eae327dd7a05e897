#include "ui/WindowFrame.h"

#include "layout/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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
        if (!place)
            return;
        const QPoint at = FitOnScreen(QRect(outer_.topLeft(), window_->size() + Total(frame)), availableArea());
        if (window_->frameGeometry().topLeft() != at)
            window_->move(at);  // a window's position is that of its frame
    }

    // Of the screen the laid-out rectangle lies on, else the window's own.
    QRect availableArea() const
    {
        const QScreen* screen = QGuiApplication::screenAt(outer_.center());
        if (!screen)
            screen = window_->screen();
        return screen ? screen->availableGeometry() : QRect();
    }

    QWidget* window_;
    QRect outer_;
    Border border_;
    QMargins applied_;
    bool framed_ = false;
};

// Of the screen the window's frame lies on, else the window's own.
QRect AvailableAreaOf(const QWidget* window)
{
    const QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// Fits one resizable window on its screen until the window manager has framed it.
class ScreenFitKeeper : public QObject {
public:
    ScreenFitKeeper(QWidget* window, QSize firstSize)
        : QObject(window)
        , window_(window)
        , firstSize_(firstSize)
    {
        window->installEventFilter(this);
        window->resize(firstSize);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_ || framed_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            fit(LastKnownFrame());
            QMetaObject::invokeMethod(this, &ScreenFitKeeper::checkFrame, Qt::QueuedConnection);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            checkFrame();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void checkFrame()
    {
        if (framed_ || !window_->isVisible() || !window_->windowHandle())
            return;
        const QMargins frame = window_->windowHandle()->frameMargins();
        if (frame.isNull() && !LastKnownFrame().isNull())
            return;  // framed a moment later, as the windows before it were
        framed_ = true;  // set first: the resize and move below come back here
        LastKnownFrame() = frame;
        fit(frame);
    }

    void fit(const QMargins& frame)
    {
        const QRect available = AvailableAreaOf(window_);
        const QSize client = ClientSizeOnScreen(firstSize_, Total(frame), window_->minimumSizeHint(), available);
        if (window_->size() != client)
            window_->resize(client);
        const QPoint at = FitOnScreen(QRect(window_->frameGeometry().topLeft(), client + Total(frame)), available);
        if (window_->frameGeometry().topLeft() != at)
            window_->move(at);
    }

    QWidget* window_;
    QSize firstSize_;
    bool framed_ = false;
};

}  // namespace

QSize ClientSizeOnScreen(QSize wanted, QSize frame, QSize minimum, const QRect& available)
{
    if (available.isEmpty())
        return wanted;
    auto side = [](int want, int room, int least) { return std::max(std::min(want, room), least); };
    return {side(wanted.width(), available.width() - frame.width(), minimum.width()),
            side(wanted.height(), available.height() - frame.height(), minimum.height())};
}

void FitWindowOnScreen(QWidget* window, QSize firstSize)
{
    new ScreenFitKeeper(window, firstSize);
}

QSize ClientSizeFor(QSize outer, QSize frame, QSize controls, int margin)
{
    auto side = [margin](int inside, int needed) { return inside >= needed ? inside : needed + margin; };
    return {side(outer.width() - frame.width(), controls.width()),
            side(outer.height() - frame.height(), controls.height())};
}

QPoint FitOnScreen(const QRect& outer, const QRect& available)
{
    if (available.isEmpty())
        return outer.topLeft();
    auto side = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return {side(outer.left(), outer.width(), available.left(), available.width()),
            side(outer.top(), outer.height(), available.top(), available.height())};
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
