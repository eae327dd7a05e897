#pragma once
// The colours the picture is drawn in, shared by the windows and the offscreen painters.

#include <QColor>

#include <array>

inline QColor windowGrey() { return {192, 192, 192}; }
inline QColor captionBlue() { return {0, 0, 255}; }
inline QColor titleGreen() { return {0, 128, 0}; }
inline QColor pictureBackground() { return {255, 255, 224}; }
inline QColor inkRed() { return {255, 0, 0}; }
inline QColor inkBlack() { return {0, 0, 0}; }
inline QColor edgeWhite() { return {255, 255, 255}; }
/// The terrain's ridge lines, under the inks, and its skyline darker.
inline QColor terrainRidgeGrey() { return {168, 168, 168}; }
inline QColor terrainSkylineGrey() { return {96, 96, 96}; }
/// The marker that points at a chosen point in the picture.
inline QColor markBlue() { return {0, 0, 255}; }

/// The leader from a point to its name in the picture.
inline QColor leaderGrey() { return {128, 128, 128}; }

/// The dark shade of an obstacle hundred (100 … 900) while the verdicts are shown.
inline QColor obstacleShade(int hundred)
{
    // Dark enough to read as lines beside the black, far enough apart to tell the hundreds.
    static const std::array<QColor, 9> shades = {
        QColor(0, 0, 160), QColor(0, 110, 0),   QColor(130, 70, 0), QColor(120, 0, 140), QColor(0, 100, 120),
        QColor(95, 95, 0), QColor(60, 60, 110), QColor(140, 0, 80), QColor(70, 70, 70),
    };
    const int index = hundred / 100 - 1;
    return index >= 0 && index < int(shades.size()) ? shades[size_t(index)] : inkBlack();
}
