#pragma once
// Turns the laid-out panorama into pixels: the one place that does.

#include "draw/TerrainDraw.h"

#include <vector>

class PictureBox;
struct PanoramaPicture;

/// Clears the picture and paints every element in order, over the terrain's
/// lines when there are any; a picture that shows these already only loses
/// its marker, as with a clear.
void PaintPanorama(PictureBox& picture, const PanoramaPicture& panorama,
                   const std::vector<TerrainPictureLine>& terrain = {});
