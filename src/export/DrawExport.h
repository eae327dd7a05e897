#pragma once
// One draw written for other programs, as kzpano-export and the main window
// both write it: the same bytes from the same draw, whoever asks.

#include "draw/Draw.h"
#include "export/StellariumLandscape.h"
#include "export/SvgPicture.h"
#include "visibility/Skyline.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

/// How the export is written beyond the draw itself.
struct ExportSettings {
    double step_deg = defaultSkylineStep_deg;   ///< the skyline's sampling (horizon CSV, landscape)
    HorizonFill fill = HorizonFill::Zero;       ///< the landscape where no line is
    LabelChoice labels = LabelChoice::Targets;  ///< the SVG's name labels
    std::optional<double> margin_m;             ///< with a margin the verdicts go with the points (SVG, landscape)
};

/// The skyline as horizon CSV.
QByteArray ExportHorizonCsv(const Draw& draw, const ExportSettings& settings);

/// The panorama as SVG, with its title and description.
QByteArray ExportSvg(const Draw& draw, const ExportSettings& settings);

/// The files of a Stellarium landscape folder.
std::vector<LandscapeFile> ExportLandscape(const Draw& draw, const ExportSettings& settings);

/// Why files could not be written.
struct ExportWriteFailure {
    enum class Kind { FolderNotMade, FileNotWritten } kind = Kind::FileNotWritten;
    QString path;  ///< the folder or the file
};

/// Writes one file in one operation: the old one stays whole when anything fails.
[[nodiscard]] std::optional<ExportWriteFailure> WriteExportFile(const QString& path, const QByteArray& bytes);

/// Writes `files` into `folder`, made when missing. Every file is written
/// out before the first replaces its old one, so a failure in writing
/// leaves every old file as it was; other files in the folder stay.
[[nodiscard]] std::optional<ExportWriteFailure> WriteExportFolder(const QString& folder,
                                                                  const std::vector<LandscapeFile>& files);
