#pragma once
// Turns the laid-out panorama into pixels: the one place that does.

class PictureBox;
struct PanoramaPicture;

/// Clears the picture and paints every element in order; a picture that
/// shows these elements already only loses its marker, as with a clear.
void PaintPanorama(PictureBox& picture, const PanoramaPicture& panorama);
