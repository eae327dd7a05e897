#include "export/DrawExport.h"

#include "data/PointNames.h"
#include "export/HorizonCsv.h"
#include "text/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <memory>

namespace {

// The data file as the texts name it.
QString FileLabel(const QString& file)
{
    return file == u"-" ? QStringLiteral("標準入力") : QFileInfo(file).fileName();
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
    if (!settings.margin_m)
        return {};
    return VerdictsOf(draw, *settings.margin_m);
}

std::vector<SkylineSample> SkylineOf(const Draw& draw, const ExportSettings& settings)
{
    return ComputeSkyline(draw.points, draw.picture.segments, draw.heights, settings.step_deg);
}

}  // namespace

QByteArray ExportHorizonCsv(const Draw& draw, const ExportSettings& settings)
{
    return HorizonCsv(SkylineOf(draw, settings));
}

QByteArray ExportSvg(const Draw& draw, const ExportSettings& settings)
{
    const DrawInputs& in = draw.parameters.texts;
    QStringList description = {
        QStringLiteral("データファイル: ") + FileLabel(draw.file),
        QStringLiteral("眺望位置: %1 緯度 %2 経度 %3 標高 %4 m")
            .arg(PlaceName(draw.viewpointName), in.latitudeText.trimmed(), in.longitudeText.trimmed(),
                 in.elevationText.trimmed()),
        QStringLiteral("樹木の高さ %1 m、気差係数 %2、拡大 %3、基準距離 %4 km")
            .arg(in.treeHeightText.trimmed(), in.refractionDivisorText.trimmed(),
                 QString::number(draw.parameters.zoomCode), ShortestForm(draw.referenceDistance_km.value_or(0))),
        QStringLiteral("名前のラベル: ") + LabelChoiceName(settings.labels),
    };
    if (settings.margin_m)
        description << QStringLiteral("見え方の判定: 余裕 %1 m").arg(ShortestForm(*settings.margin_m));
    SvgSource source;
    source.table = &draw.points;
    source.picture = &draw.picture;
    source.verdicts = VerdictsOf(draw, settings);
    source.labels = settings.labels;
    source.title
        = PlaceName(draw.viewpointName) + QStringLiteral("からの眺望（") + FileLabel(draw.file) + QStringLiteral("）");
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
    return StellariumLandscape(source);
}

std::optional<ExportWriteFailure> WriteExportFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return ExportWriteFailure{ExportWriteFailure::Kind::FileNotWritten, path};
    return std::nullopt;
}

std::optional<ExportWriteFailure> WriteExportFolder(const QString& folder, const std::vector<LandscapeFile>& files)
{
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return ExportWriteFailure{ExportWriteFailure::Kind::FolderNotMade, folder};
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const LandscapeFile& f : files) {
        auto file = std::make_unique<QSaveFile>(QDir(folder).filePath(f.name));
        if (!file->open(QIODevice::WriteOnly) || file->write(f.bytes) != f.bytes.size())
            return ExportWriteFailure{ExportWriteFailure::Kind::FileNotWritten, file->fileName()};
        written.push_back(std::move(file));
    }
    // Only renames are left: the new landscape replaces the old one file by file, all at once.
    for (const std::unique_ptr<QSaveFile>& file : written)
        if (!file->commit())
            return ExportWriteFailure{ExportWriteFailure::Kind::FileNotWritten, file->fileName()};
    return std::nullopt;
}
