#pragma once
// Everything one draw computes, from the program state and the field texts
// to the filled table and the laid-out picture. The windows only show what
// it returns.

#include "data/ProgramState.h"
#include "render/PanoramaGeometry.h"

#include <QString>

#include <optional>

/// The texts that a draw reads afresh every time.
struct DrawInputs {
    QString latitudeText;           ///< `Form1` `Text1`
    QString longitudeText;          ///< `Form1` `Text2`
    QString elevationText;          ///< `Form1` `Text3`
    QString treeHeightText;         ///< `Form2` `Text1`
    QString refractionDivisorText;  ///< `Form2` `Text2`
};

enum class DrawStatus {
    Drawn,
    NoDataFile,             ///< no data file chosen
    ViewpointMissing,       ///< a viewpoint field is empty or not numeric
    DataFileUnreadable,     ///< the chosen file cannot be opened or read
    ZeroRefractionDivisor,  ///< the drop d²/R is undefined
};

struct DrawResult {
    DrawStatus status = DrawStatus::Drawn;
    /// The reference distance (km) when an obstacle set it; the options
    /// window shows it, and keeps its old text otherwise.
    std::optional<double> referenceDistance_km;
    PanoramaPicture picture;  ///< meaningful only when drawn
};

/// Runs one draw: clears the table, checks, reads the data file, computes
/// sights and apparent heights, lays out the picture. Whenever it stops
/// early the table is left without any point.
DrawResult ComputeDraw(ProgramState& state, const DrawInputs& inputs);
