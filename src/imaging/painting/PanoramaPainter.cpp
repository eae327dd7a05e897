#include "painting/PanoramaPainter.h"

#include "layout/PanoramaGeometry.h"
#include "painting/Inks.h"
#include "painting/PictureCanvas.h"

void PaintPanorama(PictureCanvas& canvas, const PanoramaPicture& panorama)
{
    // One painter for the whole picture, and none when the picture shows it already.
    PictureCanvas::Drawer drawer = canvas.redrawer();
    for (const PictureElement& element : panorama.elements) {
        if (const auto* line = std::get_if<PictureLine>(&element)) {
            drawer.line(line->from.x_twips, line->from.y_twips, line->to.x_twips, line->to.y_twips,
                        line->ink == Ink::Red ? inkRed() : inkBlack());
        } else if (const auto* text = std::get_if<PictureText>(&element)) {
            drawer.text(text->topLeft.x_twips, text->topLeft.y_twips, text->text);
        }
    }
}
