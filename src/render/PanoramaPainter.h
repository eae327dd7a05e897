#pragma once
// Turns the laid-out panorama into pixels: the one place that does.

#include "export/PictureNotes.h"

#include <vector>

class PictureBox;
struct Draw;
struct PanoramaPicture;

/// Clears the picture and paints every element in order, then what `notes`
/// add (the verdicts' lines in place of the picture's own); a picture that
/// shows all this already only loses its marker, as with a clear.
void PaintPanorama(PictureBox& picture, const PanoramaPicture& panorama, const PictureNotes& notes = {});

/// The picture of `draw` with what `choice` adds, `verdicts` as VerdictsOf
/// gives them (read only when they are shown). With nothing chosen it is
/// the picture of PaintPanorama alone, to the pixel.
void PaintDraw(PictureBox& picture, const Draw& draw, NoteChoice choice, const std::vector<PointVisibility>& verdicts);
