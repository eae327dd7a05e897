#pragma once
// Turns the laid-out panorama into pixels: the one place that does, on screen or offscreen.

#include "draw/TerrainDraw.h"
#include "export/PictureNotes.h"

#include <vector>

class PictureCanvas;
struct Draw;
struct PanoramaPicture;

/// Clears the canvas and paints every element in order, over the terrain's
/// lines when there are any, then what `notes` add (the verdicts' lines in
/// place of the picture's own); a canvas that holds all this already is left
/// as it is (a window only loses its marker).
void PaintPanorama(PictureCanvas& canvas, const PanoramaPicture& panorama,
                   const std::vector<TerrainPictureLine>& terrain = {}, const PictureNotes& notes = {});

/// The picture of `draw` over `terrain` with what `choice` adds, `verdicts`
/// as VerdictsOf gives them (read only when they are shown). With nothing
/// chosen it is the picture of PaintPanorama alone, to the pixel.
void PaintDraw(PictureCanvas& canvas, const Draw& draw, const std::vector<TerrainPictureLine>& terrain,
               NoteChoice choice, const std::vector<PointVisibility>& verdicts);
