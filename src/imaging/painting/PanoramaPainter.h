#pragma once
// Turns the laid-out panorama into pixels: the one place that does, on screen or offscreen.

class PictureCanvas;
struct PanoramaPicture;

/// Clears the canvas and paints every element in order; a canvas that
/// holds these elements already is left as it is (a window only loses its marker).
void PaintPanorama(PictureCanvas& canvas, const PanoramaPicture& panorama);
