#pragma once
// One draw written for other programs, as kzpano-export and the main window
// both write it: the same bytes from the same draw, whoever asks.

#include "draw/Draw.h"
#include "export/StellariumLandscape.h"
#include "export/SvgPicture.h"
#include "terrain/TerrainSight.h"
#include "visibility/Skyline.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

/// What a terrain model adds to an export.
struct ExportTerrain {
    TerrainPanorama panorama;  ///< at the export's step
    /// The terrain along each point's sight line, by number (empty: verdicts without the terrain).
    std::vector<std::optional<TerrainSightLine>> sights;
};

/// How the export is written beyond the draw itself.
struct ExportSettings {
    double step_deg = defaultSkylineStep_deg;       ///< the skyline's sampling (horizon CSV, landscape)
    HorizonFill fill = HorizonFill::SeaHorizonDip;  ///< the landscape where no line is
    std::optional<QString> timeZone;                ///< the landscape's; without one, `DefaultTimeZone`'s
    LabelChoice labels = LabelChoice::Targets;      ///< the SVG's name labels
    std::optional<double> margin_m;                 ///< with a margin the verdicts go with the points (SVG, landscape)
    /// With a terrain model: the higher of its skyline and the lines', its ridge lines in the SVG.
    const ExportTerrain* terrain = nullptr;
};

/// The skyline as horizon CSV.
QByteArray ExportHorizonCsv(const Draw& draw, const ExportSettings& settings);

/// The terrain's ridge lines as CSV (empty without a terrain).
QByteArray ExportRidgesCsv(const ExportSettings& settings);

/// The panorama as SVG, with its title and description.
QByteArray ExportSvg(const Draw& draw, const ExportSettings& settings);

/// The files of a Stellarium landscape folder.
std::vector<LandscapeFile> ExportLandscape(const Draw& draw, const ExportSettings& settings);

/// Why files could not be written.
struct ExportWriteFailure {
    enum class Kind {
        FolderNotMade,
        FileNotWritten,
        FolderNotReplaced,  ///< the new landscape was written but could not take the old one's place
        NotOwnLandscape,    ///< the folder holds something else than a landscape of this program
    } kind
        = Kind::FileNotWritten;
    QString path;  ///< the folder or the file
};

/// Writes one file in one operation: the old one stays whole when anything fails.
[[nodiscard]] std::optional<ExportWriteFailure> WriteExportFile(const QString& path, const QByteArray& bytes);

/// The file every landscape folder of this program holds, so that only such a folder is ever replaced.
inline constexpr char16_t landscapeMarkerName[] = u".kzpano-landscape";

/// Writes the landscape `files` with the marker as the folder `folder`, made
/// when missing. An existing folder is replaced as one unit, and only when it
/// is empty, holds the marker, or holds only regular files named as `files`
/// with a landscape.ini by kzpano (as versions before the marker wrote it);
/// any other folder is refused and left untouched.
[[nodiscard]] std::optional<ExportWriteFailure> WriteExportFolder(const QString& folder,
                                                                  const std::vector<LandscapeFile>& files,
                                                                  FolderSteps& steps = SystemFolderSteps());
