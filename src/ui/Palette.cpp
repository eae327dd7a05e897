#include "ui/Palette.h"

#include <QPalette>
#include <QWidget>

#include <array>

QColor obstacleShade(int hundred)
{
    // Dark enough to read as lines beside the black, far enough apart to tell the hundreds.
    static const std::array<QColor, 9> shades = {
        QColor(0, 0, 160),  QColor(0, 110, 0),   QColor(130, 70, 0),  QColor(120, 0, 140), QColor(0, 100, 120),
        QColor(95, 95, 0),  QColor(60, 60, 110), QColor(140, 0, 80),  QColor(70, 70, 70),
    };
    const int index = hundred / 100 - 1;
    return index >= 0 && index < int(shades.size()) ? shades[size_t(index)] : inkBlack();
}

void SetBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(palette);
}
