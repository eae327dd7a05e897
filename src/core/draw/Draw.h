#pragma once
// One draw as a value: the parameters parsed once from their texts, then the
// points with their sights and heights, the reference distance and the laid
// out picture. The main window keeps the last one, a command makes one, and
// the analyses and the exports read it.

#include "data/DrawSettings.h"
#include "data/PointTable.h"
#include "layout/PanoramaGeometry.h"
#include "sight/Sight.h"
#include "text/AngleText.h"
#include "text/ShiftJisLines.h"
#include "visibility/Visibility.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

/// The texts a draw is asked for, as the fields or the options hold them.
struct DrawInputs {
    QString latitudeText;           ///< packed DD.MMSSs, the tenths digit last
    QString longitudeText;          ///< packed DDD.MMSSs
    QString elevationText;          ///< metres
    QString treeHeightText;         ///< metres
    QString refractionDivisorText;  ///< R in km²/m
};

enum class DrawStatus {
    Drawn,
    NoDataFile,                   ///< no data file chosen
    ViewpointMissing,             ///< a viewpoint field is empty or not numeric
    DataFileUnreadable,           ///< the chosen file cannot be opened or read
    ZeroRefractionDivisor,        ///< the drop d²/R is undefined
    ViewpointOutOfRange,          ///< latitude, longitude or elevation beyond the draw's limits
    TreeHeightOutOfRange,         ///< beyond the draw's limits
    RefractionDivisorOutOfRange,  ///< not finite, or so near 0 that the drop would overflow
    Cancelled,                    ///< the user stopped a long read
};

/// How a window or a command tells the user that a draw stopped.
struct DrawStatusMessage {
    QString text;
    /// Refused input ("エラーメッセージ") rather than a failed operation ("エラー").
    bool refusedInput = false;
};

/// The message for a draw that stopped; nothing for a drawn or cancelled one.
[[nodiscard]] std::optional<DrawStatusMessage> MessageOf(DrawStatus status);

/// Whether the viewpoint itself was refused: found before the data file is read.
constexpr bool IsViewpointProblem(DrawStatus status)
{
    return status == DrawStatus::ViewpointMissing || status == DrawStatus::ViewpointOutOfRange;
}

/// What a draw computes with, within the limits of data/Limits.h.
struct DrawParameters {
    ViewpointDegrees viewpoint{};     ///< latitude in [−90°, 90°], longitude in [−180°, 180°]
    double viewpointElevation_m = 0;  ///< the eye height, within ±1 000 000 m
    double treeHeight_m = 0;          ///< added to the obstacles, within ±1 000 000 m
    double refractionDivisor = 0;     ///< R (km²/m): a sight drops d²/R m over d km; |R| at least 0.000001
    int16_t zoomCode = zoomCodeFull;  ///< one of the four zoom buttons' codes
    DrawInputs texts;                 ///< as they were given, for the texts that quote them
};

/// The parameters of `texts`, or why a draw refuses them: the viewpoint first,
/// then the refraction divisor, then the tree height.
[[nodiscard]] std::variant<DrawParameters, DrawStatus> ParseDrawParameters(const DrawInputs& texts,
                                                                           int16_t zoomCode = zoomCodeFull);

/// The verdicts on the draw's points with one margin.
struct DrawVerdicts {
    double margin_m = defaultMargin_m;
    std::vector<PointVisibility> points;  ///< one per non-empty point, in ascending number
};

struct Draw {
    QString file;           ///< the data file as given ("-": standard input)
    QString viewpointName;  ///< trimmed, as the viewpoint line or the name field gave it; may be empty
    DrawParameters parameters;
    /// Every point read, with its sight, apparent height and plot position.
    PointTable points;
    /// The distance of the lowest-numbered obstacle (km); none without one.
    std::optional<double> referenceDistance_km;
    HeightParameters heights{};  ///< the parameters with the reference distance (0 without one)
    PanoramaPicture picture;
    std::optional<DrawVerdicts> verdicts;  ///< once asked for
};

/// Told now and then while the data file is read: bytes read so far and the
/// file's size (0 when it is not known). Returning false cancels the draw.
using ReadProgress = LineReadProgress;

/// The rest of a draw for points just read (`stored` marks them): sights,
/// heights and layout. An entry whose values are not all finite is dropped.
[[nodiscard]] Draw ComputeDraw(PointTable points, const PointNumbers& stored, const DrawParameters& parameters);

/// Reads the data file at `path` and draws it with `texts`, as the main
/// window's draw does: the viewpoint is checked before the file is read.
[[nodiscard]] std::variant<Draw, DrawStatus> DrawDataFile(const QString& path, const DrawInputs& texts,
                                                          int16_t zoomCode, const ReadProgress& progress = {});

/// The verdicts with `margin_m`, over the terrain where `terrain` (empty, or
/// indexed by point number) has a sight line: what every window, export and
/// command shows of a draw. Without a terrain, those the draw holds when they
/// were asked with that margin, else judged now.
[[nodiscard]] std::vector<PointVisibility> VerdictsOf(const Draw& draw, double margin_m,
                                                      const TerrainSights& terrain = {});
