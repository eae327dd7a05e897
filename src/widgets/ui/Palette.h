#pragma once
// The helpers that give a widget one of the program's colours.

#include "painting/Inks.h"

#include <QColor>

class QWidget;

/// Paints the widget's background (and its field base) in `colour`.
void SetBackground(QWidget* widget, const QColor& colour);

/// Gives the widget's text the colour.
void SetTextColour(QWidget* widget, const QColor& colour);
