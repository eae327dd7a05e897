#pragma once
// What the picture's two switches add to a drawn panorama: the targets'
// names at their summits, placed as the SVG places its labels, and the
// verdicts (a hidden point's part of its lines dashed, a marginal point
// ringed, each obstacle hundred in a shade of its own with a legend row).
// Positions in twips of the drawing area, as the picture's own elements.

#include "layout/PanoramaGeometry.h"
#include "visibility/Visibility.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct Draw;

/// The size (px) a text takes in the picture's font, as the painter paints it.
using TextMeasure = std::function<QSizeF(const QString&)>;

/// A line's colour: the picture's own ink, or the shade of an obstacle hundred.
struct NoteInk {
    Ink ink = Ink::Foreground;
    int hundred = 0;  ///< 100 … 900 for an obstacle hundred's shade; 0 for the ink itself
    bool operator==(const NoteInk&) const = default;
};

struct NoteLine {
    TwipPoint from;
    TwipPoint to;
    NoteInk ink;
    bool dashed = false;
};

/// A marginal point's ring, or a mark where a named point stands with no line through it.
struct NoteCircle {
    TwipPoint centre;
    NoteInk ink;
};

struct NameLabel {
    int number = 0;
    QString text;
    TwipPoint topLeft;  ///< of the text, painted as the picture's labels
    double width_twips = 0;
    double height_twips = 0;
    /// From the point to the nearest point of the text; none when the text touches it.
    std::optional<NoteLine> leader;
};

struct LegendEntry {
    NoteLine swatch;
    TwipPoint textAt;
    QString text;
};

struct PictureNotes {
    /// The list's lines as the verdicts style them, in the picture's order;
    /// empty without the verdicts, when the picture's own lines stand.
    std::vector<NoteLine> lines;
    std::vector<NoteCircle> rings;   ///< marginal points
    std::vector<LegendEntry> legend; ///< one per obstacle hundred drawn, above the picture's legend
    std::vector<NoteCircle> marks;   ///< named points that no line passes through
    std::vector<NameLabel> names;    ///< those that found room
    bool isEmpty() const { return lines.empty() && rings.empty() && legend.empty() && marks.empty() && names.empty(); }
};

struct NoteChoice {
    bool names = false;     ///< 山名を表示
    bool verdicts = false;  ///< 見え方を表示
};

/// What `choice` adds to the picture of `draw`. `verdicts` are the draw's
/// verdicts (one per non-empty point, as VerdictsOf gives them), read only
/// when they are shown. Names go where PlaceLabels finds room, clear of the
/// picture's texts and legend and of one another; a name without room is left out.
PictureNotes AnnotatePicture(const Draw& draw, const std::vector<PointVisibility>& verdicts, NoteChoice choice,
                             const TextMeasure& measure);

/// Whether the verdict leaves the point out of sight: its part of the lines is dashed.
constexpr bool IsOutOfSight(Verdict verdict)
{
    return verdict == Verdict::Hidden || verdict == Verdict::BeyondHorizon;
}
