#pragma once
// The program's colours and the helpers that give a widget one.

#include <QColor>

class QWidget;

inline QColor windowGrey() { return {192, 192, 192}; }
inline QColor captionBlue() { return {0, 0, 255}; }
inline QColor titleGreen() { return {0, 128, 0}; }
inline QColor pictureBackground() { return {255, 255, 224}; }
inline QColor inkRed() { return {255, 0, 0}; }
inline QColor inkBlack() { return {0, 0, 0}; }
inline QColor edgeWhite() { return {255, 255, 255}; }
/// The marker that points at a chosen point in the picture.
inline QColor markBlue() { return {0, 0, 255}; }

/// The leader from a point to its name in the picture.
inline QColor leaderGrey() { return {128, 128, 128}; }
/// The dark shade of an obstacle hundred (100 … 900) while the verdicts are shown.
QColor obstacleShade(int hundred);

/// Paints the widget's background (and its field base) in `colour`.
void SetBackground(QWidget* widget, const QColor& colour);

/// Gives the widget's text the colour.
void SetTextColour(QWidget* widget, const QColor& colour);
