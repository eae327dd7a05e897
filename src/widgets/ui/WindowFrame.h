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
/// manager tells its frame (on every showing, as soon as the frame is known).
/// The client area is what the frame leaves inside, unless that would clip a
/// control: then the client grows to hold every control, with the margin the
/// window keeps on its left, and the frame grows with it. The minimum a
/// window needs is its minimum size hint when it has one (a main window with
/// its menu bar), else the extent of its controls.
void PlaceWindow(QWidget* window, const OuterRect_twips& outer, Border border);

enum class FrameButtons { CloseOnly, WithMinMax };

/// The frame of a fixed dialog: a title, the window menu and the close
/// command, with the minimise and maximise buttons when asked.
void SetFixedDialogFlags(QWidget* window, FrameButtons buttons = FrameButtons::CloseOnly);

/// The client size PlaceWindow gives a window of `outer` pixels in a frame
/// of `frame` pixels (left + right, top + bottom) whose controls need
/// `controls` and keep `margin` pixels on their left.
QSize ClientSizeFor(QSize outer, QSize frame, QSize controls, int margin);
