#pragma once
// Turns the laid-out panorama into pixels: the one place that does, on screen or offscreen.

#include "export/PictureNotes.h"

#include <vector>

class PictureCanvas;
struct Draw;
struct PanoramaPicture;

/// Clears the canvas and paints every element in order, then what `notes`
/// add (the verdicts' lines in place of the picture's own); a canvas that
/// holds all this already is left as it is (a window only loses its marker).
void PaintPanorama(PictureCanvas& canvas, const PanoramaPicture& panorama, const PictureNotes& notes = {});

/// The picture of `draw` with what `choice` adds, `verdicts` as VerdictsOf
/// gives them (read only when they are shown). With nothing chosen it is
/// the picture of PaintPanorama alone, to the pixel.
void PaintDraw(PictureCanvas& canvas, const Draw& draw, NoteChoice choice, const std::vector<PointVisibility>& verdicts);
