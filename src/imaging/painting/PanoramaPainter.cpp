#include "painting/PanoramaPainter.h"

#include "draw/Draw.h"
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

// A marginal point's ring and the mark of a named point with no line through it (px).
constexpr int ringRadius_px = 3;
constexpr int markRadius_px = 2;

QColor ColourOf(Ink ink) { return ink == Ink::Red ? inkRed() : inkBlack(); }

QColor ColourOf(const NoteInk& ink) { return ink.hundred > 0 ? obstacleShade(ink.hundred) : ColourOf(ink.ink); }

void PaintNoteLine(PictureCanvas::Drawer& drawer, const NoteLine& line, const QColor& colour)
{
    drawer.line(line.from.x_twips, line.from.y_twips, line.to.x_twips, line.to.y_twips, colour, line.dashed);
}

// What the picture's check items add, over the list's lines.
void PaintNotes(PictureCanvas::Drawer& drawer, const PictureNotes& notes)
{
    for (const NoteLine& line : notes.lines)
        PaintNoteLine(drawer, line, ColourOf(line.ink));
    for (const LegendEntry& entry : notes.legend) {
        PaintNoteLine(drawer, entry.swatch, ColourOf(entry.swatch.ink));
        drawer.text(entry.textAt.x_twips, entry.textAt.y_twips, entry.text);
    }
    for (const NoteCircle& ring : notes.rings)
        drawer.circle(ring.centre.x_twips, ring.centre.y_twips, ringRadius_px, ColourOf(ring.ink), false);
    for (const NoteCircle& mark : notes.marks)
        drawer.circle(mark.centre.x_twips, mark.centre.y_twips, markRadius_px, ColourOf(mark.ink), true);
    for (const NameLabel& name : notes.names) {
        if (name.leader)
            PaintNoteLine(drawer, *name.leader, leaderGrey());
        drawer.text(name.topLeft.x_twips, name.topLeft.y_twips, name.text);
    }
}

}  // namespace

void PaintPanorama(PictureCanvas& canvas, const PanoramaPicture& panorama,
                   const std::vector<TerrainPictureLine>& terrain, const PictureNotes& notes)
{
    // One painter for the whole picture, and none when the picture shows it already.
    PictureCanvas::Drawer drawer = canvas.redrawer();
    PaintTerrainLines(drawer, terrain);
    const bool restyled = !notes.lines.empty();
    for (const PictureElement& element : panorama.elements) {
        if (const auto* line = std::get_if<PictureLine>(&element)) {
            if (restyled && line->segment >= 0)
                continue;
            drawer.line(line->from.x_twips, line->from.y_twips, line->to.x_twips, line->to.y_twips,
                        ColourOf(line->ink));
        } else if (const auto* text = std::get_if<PictureText>(&element)) {
            drawer.text(text->topLeft.x_twips, text->topLeft.y_twips, text->text);
        }
    }
    PaintNotes(drawer, notes);
}

void PaintDraw(PictureCanvas& canvas, const Draw& draw, const std::vector<TerrainPictureLine>& terrain,
               NoteChoice choice, const std::vector<PointVisibility>& verdicts)
{
    const TextMeasure measure = [&canvas](const QString& text) { return canvas.textSize(text); };
    PaintPanorama(canvas, draw.picture, terrain, AnnotatePicture(draw, verdicts, choice, measure));
}
