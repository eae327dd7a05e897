#pragma once
// Top-level windows placed by their outer rectangle, frame and title bar
// included, as they are laid out in twips.

#include <QRect>

class QWidget;

/// The laid-out outer rectangle of a window on the screen, in twips.
struct OuterRect_twips {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

enum class Border { Fixed, Sizable };

/// Places `window` so that its outer frame is `outer` wherever the window
/// manager tells its frame (on every showing, as soon as the frame is known),
/// moved as FitOnScreen moves it where it would leave its screen's available area.
/// The client area is what the frame leaves inside, unless that would clip a
/// control: then the client grows to hold every control, with the margin the
/// window keeps on its left, and the frame grows with it. The minimum a
/// window needs is its minimum size hint when it has one (a main window with
/// its menu bar), else the extent of its controls.
void PlaceWindow(QWidget* window, const OuterRect_twips& outer, Border border);

/// Where a window whose outer rectangle is `outer` goes on a screen whose
/// available area is `available`: where it is when it fits; else moved in,
/// never resized, just far enough, its top-left corner on the screen when
/// it is larger than the area.
QPoint FitOnScreen(const QRect& outer, const QRect& available);

/// Keeps a resizable window that has no laid-out place on its screen's
/// available area at its first showing: `firstSize` (the client's) where that
/// fits, else as much of it as the area leaves, never below the window's
/// minimum size hint; then moved as FitOnScreen moves it. Later showings and
/// the user's own sizes and moves are left alone.
void FitWindowOnScreen(QWidget* window, QSize firstSize);

/// The client size of a window that wants `wanted` in a frame of `frame`
/// pixels on an area of `available`, and needs at least `minimum`.
QSize ClientSizeOnScreen(QSize wanted, QSize frame, QSize minimum, const QRect& available);

enum class FrameButtons { CloseOnly, WithMinMax };

/// The frame of a fixed dialog: a title, the window menu and the close
/// command, with the minimise and maximise buttons when asked.
void SetFixedDialogFlags(QWidget* window, FrameButtons buttons = FrameButtons::CloseOnly);

/// The client size PlaceWindow gives a window of `outer` pixels in a frame
/// of `frame` pixels (left + right, top + bottom) whose controls need
/// `controls` and keep `margin` pixels on their left.
QSize ClientSizeFor(QSize outer, QSize frame, QSize controls, int margin);
