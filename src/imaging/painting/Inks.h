#pragma once
// The colours the picture is drawn in, shared by the windows and the offscreen painters.

#include <QColor>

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
