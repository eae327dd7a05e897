#include "painting/PanoramaPainter.h"

#include "layout/PanoramaGeometry.h"
#include "layout/PictureLayout.h"
#include "painting/Inks.h"
#include "painting/PictureCanvas.h"

namespace {

bool NearDrawingArea(const TwipPoint& p)
{
    return p.x_twips >= -clipMargin_twips && p.x_twips <= drawingAreaWidth_twips + clipMargin_twips
        && p.y_twips >= -clipMargin_twips && p.y_twips <= drawingAreaHeight_twips + clipMargin_twips;
}

// The terrain's ridge lines in grey, the skyline darker and over them; a
// piece with an end far outside the area is left out, as the list's lines are clipped.
void PaintTerrainLines(PictureCanvas::Drawer& drawer, const std::vector<TerrainPictureLine>& terrain)
{
    for (const bool skyline : {false, true})
        for (const TerrainPictureLine& line : terrain) {
            if (line.skyline != skyline)
                continue;
            const QColor ink = skyline ? terrainSkylineGrey() : terrainRidgeGrey();
            for (size_t i = 1; i < line.points.size(); ++i) {
                const TwipPoint& from = line.points[i - 1];
                const TwipPoint& to = line.points[i];
                if (NearDrawingArea(from) && NearDrawingArea(to))
                    drawer.line(from.x_twips, from.y_twips, to.x_twips, to.y_twips, ink);
            }
        }
}

}  // namespace

void PaintPanorama(PictureCanvas& canvas, const PanoramaPicture& panorama,
                   const std::vector<TerrainPictureLine>& terrain)
{
    // One painter for the whole picture, and none when the picture shows it already.
    PictureCanvas::Drawer drawer = canvas.redrawer();
    PaintTerrainLines(drawer, terrain);
    for (const PictureElement& element : panorama.elements) {
        if (const auto* line = std::get_if<PictureLine>(&element)) {
            drawer.line(line->from.x_twips, line->from.y_twips, line->to.x_twips, line->to.y_twips,
                        line->ink == Ink::Red ? inkRed() : inkBlack());
        } else if (const auto* text = std::get_if<PictureText>(&element)) {
            drawer.text(text->topLeft.x_twips, text->topLeft.y_twips, text->text);
        }
    }
}
