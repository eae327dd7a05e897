#pragma once
// Turns the laid-out panorama into pixels: the one place that does, on screen or offscreen.

#include "draw/TerrainDraw.h"

#include <vector>

class PictureCanvas;
struct PanoramaPicture;

/// Clears the canvas and paints every element in order, over the terrain's
/// lines when there are any; a canvas that holds these already is left as it
/// is (a window only loses its marker).
void PaintPanorama(PictureCanvas& canvas, const PanoramaPicture& panorama,
                   const std::vector<TerrainPictureLine>& terrain = {});
