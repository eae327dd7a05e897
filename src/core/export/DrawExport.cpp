/*
 * Turns one draw, with its export settings and an optional terrain model, into the bytes of a
 * horizon CSV, a ridge CSV, an SVG or a landscape's files, and writes such results to disk. The
 * exports share the helpers at the top, so the SVG and the landscape get the same verdicts, and
 * the CSV and the landscape the same skyline. Making the bytes and writing them are separate
 * steps. Writing a folder first decides whether an existing one may be replaced, then hands over
 * the files together with the marker that later writes look for.
 */
#include "export/DrawExport.h"

#include "data/PointNames.h"
#include "export/HorizonCsv.h"
#include "io/FileWrite.h"
#include "text/NumberText.h"
#include "text/OutputText.h"
#include "text/Units.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The data file as the texts name it.
QString FileLabel(const QString& file)
{
    // Only the last part of the path is quoted, so the folders of the user's disk stay out of the
    // exported texts.
    return file == u"-" ? QStringLiteral("標準入力") : DataFileText(QFileInfo(file).fileName());
}

QString LabelChoiceName(LabelChoice labels)
{
    switch (labels) {
    case LabelChoice::Targets:
        return QStringLiteral("targets");
    case LabelChoice::All:
        return QStringLiteral("all");
    case LabelChoice::None:
        return QStringLiteral("none");
    }
    return {};
}

std::vector<PointVisibility> VerdictsOf(const Draw& draw, const ExportSettings& settings)
{
    // No margin means no verdicts at all, which is different from a margin of 0.
    if (!settings.margin_m)
        return {};
    // These calls reach the function of draw/Draw.h. Without a terrain it may return the verdicts
    // the draw already holds.
    return settings.terrain ? VerdictsOf(draw, *settings.margin_m, settings.terrain->sights)
                            : VerdictsOf(draw, *settings.margin_m);
}

// Both skylines sample every multiple of the step, rounded alike; closer azimuths are one.
constexpr double sameAzimuth_deg = 1e-9;

// Merges the terrain's skyline into that of the obstacle lines in a single pass, which relies on
// both being in ascending azimuth. The result has the samples of the lines' skyline; a terrain
// azimuth that matches none of them is passed over.
std::vector<SkylineSample> SkylineOf(const Draw& draw, const ExportSettings& settings)
{
    std::vector<SkylineSample> skyline
        = ComputeSkyline(draw.points, draw.picture.segments, draw.heights, settings.step_deg);
    if (!settings.terrain)
        return skyline;
    // The higher of the two at each step; the segment ends keep the lines' own.
    const std::vector<TerrainSkylineSample>& terrain = settings.terrain->panorama.skyline;
    auto t = terrain.begin();
    for (SkylineSample& s : skyline) {
        // The tolerance keeps t from stepping past a sample that differs from s only by rounding.
        // t never moves back, so the cost stays linear.
        while (t != terrain.end() && t->azimuth_deg < s.azimuth_deg - sameAzimuth_deg)
            ++t;
        // A segment end between two steps finds no terrain sample within the tolerance and keeps
        // its own top. The same holds where the terrain has no top at that azimuth.
        if (t == terrain.end() || std::fabs(t->azimuth_deg - s.azimuth_deg) > sameAzimuth_deg || !t->top)
            continue;
        // On a tie the obstacle line stays. With a line at 1.2° and terrain at 1.5° and 12000 m,
        // the sample becomes 1.5° at 12 km; the point numbers are 0 because no segment made it,
        // and the last field marks it as terrain.
        if (!s.top || t->top->elevation_deg > s.top->elevation_deg)
            s.top = SkylineTop{t->top->elevation_deg, t->top->distance_m / metresPerKilometre, 0, 0, true};
    }
    return skyline;
}

// The terrain's ridge lines where the picture puts a point of that azimuth and elevation angle:
// its apparent height is hV + tan(angle)·1000·D.
std::vector<SvgTerrainLine> TerrainLinesOf(const Draw& draw, const ExportSettings& settings)
{
    std::vector<SvgTerrainLine> lines;
    if (!settings.terrain)
        return lines;
    const HeightParameters& h = draw.heights;
    const PanoramaView& view = draw.picture.view;
    // One output line per ridge, in the panorama's order.
    for (const RidgeLine& ridge : settings.terrain->panorama.ridges) {
        SvgTerrainLine line;
        line.skyline = ridge.skyline;
        for (const TerrainVertex& v : ridge.vertices)
            line.points.push_back(PlotPosition(view, v.azimuth_deg,
                                               h.viewpointElevation_m
                                                   + std::tan(v.elevation_deg / degreesPerRadian) * metresPerKilometre
                                                       * h.referenceDistance_km));
        lines.push_back(std::move(line));
    }
    return lines;
}

// What the marker says to whoever finds it.
QString MarkerText()
{
    return QStringLiteral("kzpano が書き出した風景のフォルダです。書き出しのたびに中身ごと置き換えられます。\n");
}

// Versions before the marker wrote only the landscape's files, with kzpano as the author of landscape.ini.
bool IsEarlierLandscape(const QString& folder, const std::vector<LandscapeFile>& files)
{
    // Hidden and system entries are listed too, so that a file the user would not see in a file
    // manager still counts as foreign content.
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool hasIni = false;
    for (const QFileInfo& entry : entries) {
        const bool known = std::any_of(files.begin(), files.end(),
                                       [&](const LandscapeFile& f) { return f.name == entry.fileName(); });
        // One link, subfolder or unknown name is enough to refuse, since replacing the folder
        // would take that entry away with it.
        if (entry.isSymLink() || !entry.isFile() || !known)
            return false;
        hasIni = hasIni || entry.fileName() == u"landscape.ini";
    }
    if (!hasIni)
        return false;
    constexpr qint64 longestIni_bytes = qint64{64} * 1024;  // far more than any landscape.ini this program wrote
    QFile ini(QDir(folder).filePath(QStringLiteral("landscape.ini")));
    if (!ini.open(QIODevice::ReadOnly))
        return false;
    // The read is bounded, so a huge file of that name is not loaded whole. Trimming each line
    // also removes the CR of a CR LF ending; the spaces around the equals sign must match exactly.
    const QList<QByteArray> lines = ini.read(longestIni_bytes).split('\n');
    return std::any_of(lines.begin(), lines.end(),
                       [](const QByteArray& line) { return line.trimmed() == "author = kzpano"; });
}

bool IsOwnLandscape(const QString& folder, const std::vector<LandscapeFile>& files)
{
    // A folder that cannot be listed would pass for an empty one.
    if (!QFileInfo(folder).isReadable())
        return false;
    // An empty folder has nothing to lose, so it needs no marker.
    if (QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return true;
    const QFileInfo marker(QDir(folder).filePath(QString::fromUtf16(landscapeMarkerName)));
    // The marker must be a regular file, not a link or a folder of that name. Its content is not
    // read.
    return (!marker.isSymLink() && marker.isFile()) || IsEarlierLandscape(folder, files);
}

}  // namespace

QByteArray ExportHorizonCsv(const Draw& draw, const ExportSettings& settings)
{
    return HorizonCsv(SkylineOf(draw, settings));
}

QByteArray ExportRidgesCsv(const ExportSettings& settings)
{
    // Without a terrain an empty list is passed on, which still yields the header row.
    return RidgesCsv(settings.terrain ? settings.terrain->panorama.ridges : std::vector<RidgeLine>{});
}

QByteArray ExportSvg(const Draw& draw, const ExportSettings& settings)
{
    const DrawInputs& in = draw.parameters.texts;
    // The multi-argument form of arg fills the places in one pass, so a viewpoint name that
    // happens to contain %2 is not itself expanded. The parameters are quoted from the texts as
    // given, apart from trimmed spaces, rather than from the parsed numbers.
    QStringList description = {
        QStringLiteral("データファイル: ") + FileLabel(draw.file),
        QStringLiteral("眺望位置: %1 緯度 %2 経度 %3 標高 %4 m")
            .arg(DataFileText(PlaceName(draw.viewpointName)), in.latitudeText.trimmed(), in.longitudeText.trimmed(),
                 in.elevationText.trimmed()),
        QStringLiteral("樹木の高さ %1 m、気差係数 %2、拡大 %3、基準距離 %4 km")
            .arg(in.treeHeightText.trimmed(), in.refractionDivisorText.trimmed(),
                 QString::number(draw.parameters.zoomCode), ShortestForm(draw.referenceDistance_km.value_or(0))),
        QStringLiteral("名前のラベル: ") + LabelChoiceName(settings.labels),
    };
    if (settings.margin_m)
        description << QStringLiteral("見え方の判定: 余裕 %1 m").arg(ShortestForm(*settings.margin_m));
    SvgSource source;
    // The table and the picture are passed as pointers into the draw, which has to outlive the
    // call to PanoramaSvg.
    source.table = &draw.points;
    source.picture = &draw.picture;
    source.verdicts = VerdictsOf(draw, settings);
    source.labels = settings.labels;
    source.terrainLines = TerrainLinesOf(draw, settings);
    source.title = DataFileText(PlaceName(draw.viewpointName)) + QStringLiteral("からの眺望（") + FileLabel(draw.file)
        + QStringLiteral("）");
    source.description = description.join(u'\n');
    return PanoramaSvg(source);
}

std::vector<LandscapeFile> ExportLandscape(const Draw& draw, const ExportSettings& settings)
{
    LandscapeSource source;
    source.fileName = draw.file;
    source.viewpointName = draw.viewpointName;
    source.viewpoint = draw.parameters.viewpoint;
    source.heights = draw.heights;
    source.table = &draw.points;
    source.skyline = SkylineOf(draw, settings);
    source.verdicts = VerdictsOf(draw, settings);
    source.fill = settings.fill;
    // Reads source.viewpoint, so the viewpoint must be set before this line. A time zone from the
    // settings wins; when there is no default for the viewpoint either, the text stays empty.
    source.timeZone = settings.timeZone ? *settings.timeZone : DefaultTimeZone(source.viewpoint).value_or(QString());
    return StellariumLandscape(source);
}

std::optional<ExportWriteFailure> WriteExportFile(const QString& path, const QByteArray& bytes)
{
    if (!WriteFileAtomically(path, bytes))
        return ExportWriteFailure{ExportWriteFailure::Kind::FileNotWritten, path};
    return std::nullopt;
}

std::optional<ExportWriteFailure> WriteExportFolder(const QString& folder, const std::vector<LandscapeFile>& files,
                                                    FolderSteps& steps)
{
    // A link given as the folder stands for the folder it leads to; links inside are never followed.
    const QFileInfo given(folder);
    // Resolving the link makes the replacement act on the real folder and leaves the link itself
    // in place. Failures about the folder still name it as the caller gave it.
    const QString target = given.isSymLink() && given.isDir() ? given.canonicalFilePath() : folder;
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isDir())
        return ExportWriteFailure{ExportWriteFailure::Kind::FolderNotMade, folder};
    // This check has to come before ReplaceFolder, because afterwards the old content is gone.
    if (existing.isDir() && !IsOwnLandscape(target, files))
        return ExportWriteFailure{ExportWriteFailure::Kind::NotOwnLandscape, folder};

    // The marker joins a copy made after the ownership check, so the names compared there are
    // those of the caller's files alone.
    std::vector<LandscapeFile> marked = files;
    marked.push_back({QString::fromUtf16(landscapeMarkerName), MarkerText().toUtf8()});
    const std::optional<FolderReplaceFailure> failure = ReplaceFolder(target, marked, steps);
    if (!failure)
        return std::nullopt;
    switch (failure->kind) {
    case FolderReplaceFailure::Kind::FolderNotMade:
        return ExportWriteFailure{ExportWriteFailure::Kind::FolderNotMade, folder};
    case FolderReplaceFailure::Kind::FileNotWritten:
        // Here the path is that of the file that failed, not of the folder.
        return ExportWriteFailure{ExportWriteFailure::Kind::FileNotWritten, failure->path};
    case FolderReplaceFailure::Kind::FolderNotReplaced:
        break;
    }
    return ExportWriteFailure{ExportWriteFailure::Kind::FolderNotReplaced, folder};
}
