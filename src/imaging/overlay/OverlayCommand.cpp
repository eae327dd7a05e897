#include "overlay/OverlayCommand.h"

#include "camera/CameraSolve.h"
#include "camera/PhotoOverlay.h"
#include "camera/PhotoTags.h"
#include "command/TerrainOptions.h"
#include "overlay/CompositeFile.h"
#include "text/Messages.h"
#include "text/NumberText.h"
#include "visibility/Skyline.h"

#include <QRegularExpression>

#include <cmath>

namespace Command {

const Program overlayProgram{
    QStringLiteral("kzpano-overlay"),
    QStringLiteral("kzpano-overlay PHOTO FILE --match N:X,Y [--match N:X,Y ...] [--output OUT] [--points CSV] "
                   "[--camera JSON] [options]"),
    QStringLiteral(
        "Lays the draw of FILE (\"-\": standard input) over PHOTO: the camera is solved from the\n"
        "points N recognised at the pixels X,Y of the upright photo (0,0 its top-left corner).\n"
        "One match needs the photo's focal length; two fix the camera; more are fitted.\n"
        "Without --output, --points or --camera the camera goes to standard output.\n\n"
        "  --match N:X,Y             point N of FILE seen at pixel X,Y (repeat for each point)\n"
        "  --output OUT              the photo with the overlay, OUT ending in .png or .jpg\n"
        "  --points CSV              every drawn point: number,name,x_px,y_px,in_frame,residual_px\n"
        "  --camera JSON             the camera: yaw, pitch, roll, focal length, fields of view, residuals\n"
        "  --distortion              fit the radial distortion k1 too (4 matches at least)\n"
        "  --use-exif-position       the viewpoint from the photo's GPS tags when --viewpoint is not given\n")
        + DrawOptionsHelp() + TerrainOptionsHelp()
        + QStringLiteral("  --help                    show this help\n"
                         "  --version                 show the version\n"),
};

namespace {

    const QString matchOption = QStringLiteral("--match");
    const QString outputOption = QStringLiteral("--output");
    const QString pointsOption = QStringLiteral("--points");
    const QString cameraOption = QStringLiteral("--camera");
    const QString distortionOption = QStringLiteral("--distortion");
    const QString exifPositionOption = QStringLiteral("--use-exif-position");

    // Farther than this, the photo's own position and the viewpoint are not one place (m).
    constexpr double positionDisagreement_m = 1000;

    Failure BadData(const QString& message) { return {exitBadData, message}; }

    std::variant<std::vector<MatchRequest>, Failure> MatchRequestsOf(const QStringList& texts)
    {
        static const QRegularExpression form(QStringLiteral("^(\\d{1,3}):([^,]+),([^,]+)$"));
        std::vector<MatchRequest> requests;
        for (const QString& text : texts) {
            const QRegularExpressionMatch m = form.match(text);
            bool xOk = false, yOk = false;
            const double x = m.hasMatch() ? m.captured(2).toDouble(&xOk) : 0;
            const double y = m.hasMatch() ? m.captured(3).toDouble(&yOk) : 0;
            if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y))
                return WrongCall(QStringLiteral("--match には点番号と画素の位置 N:X,Y を指定して下さい: ") + text);
            requests.push_back({m.captured(1).toInt(), {x, y}});
        }
        return requests;
    }

    /// Decimal degrees as the packed D.MMSSs text of the viewpoint fields.
    QString PackedText(double degrees)
    {
        const double tenths = std::round(std::abs(degrees) * 36000);
        const double d = std::floor(tenths / 36000);
        const double m = std::floor((tenths - d * 36000) / 600);
        const double s = (tenths - d * 36000 - m * 600) / 10;
        return (degrees < 0 ? QStringLiteral("-") : QString()) + QString::number(d, 'f', 0) + u'.'
            + QStringLiteral("%1%2").arg(int(m), 2, 10, QChar(u'0')).arg(int(std::lround(s * 10)), 3, 10, QChar(u'0'));
    }

    // The terrain's ridge lines as the draw's viewpoint sees them, a skyline step apart.
    std::variant<std::vector<DirectionLine>, Failure> TerrainRidgeDirections(const TerrainOptions& options,
                                                                             const Draw& draw, Streams& streams)
    {
        auto opened = OpenTerrain(options, draw, overlayProgram, streams);
        if (const auto* failure = std::get_if<Failure>(&opened))
            return *failure;
        auto panorama = TerrainPanoramaOf(std::get<Terrain>(opened), defaultSkylineStep_deg, streams);
        if (const auto* failure = std::get_if<Failure>(&panorama))
            return *failure;
        std::vector<DirectionLine> lines;
        for (const RidgeLine& ridge : std::get<TerrainPanorama>(panorama).ridges) {
            DirectionLine line{ridge.skyline, {}};
            for (const TerrainVertex& v : ridge.vertices)
                line.directions.push_back({v.azimuth_deg, v.elevation_deg});
            lines.push_back(std::move(line));
        }
        return lines;
    }

}  // namespace

int RunOverlayCommand(const QStringList& arguments, Streams& streams)
{
    const auto call = ReadCall(overlayProgram, arguments,
                               DrawOptionRules() + TerrainOptionRules()
                                   + QList<OptionRule>{{matchOption, 1},
                                                       {outputOption, 1},
                                                       {pointsOption, 1},
                                                       {cameraOption, 1},
                                                       {distortionOption, 0},
                                                       {exifPositionOption, 0}},
                               streams);
    if (const int* ended = std::get_if<int>(&call))
        return *ended;
    const ParsedArguments& given = std::get<ParsedArguments>(call);
    // PHOTO first, then the FILE every command takes.
    if (given.positional.isEmpty())
        return Fail(overlayProgram, streams, WrongCall(QStringLiteral("PHOTO が指定されていません")));
    const QString& photoPath = given.positional[0];
    if (photoPath == u"-")
        return Fail(overlayProgram, streams,
                    WrongCall(QStringLiteral("PHOTO にはファイルを指定して下さい (標準入力は FILE にだけ使えます)")));
    if (const std::optional<Failure> failure = CheckFiles(given.positional.mid(1), FileArguments::One))
        return Fail(overlayProgram, streams, *failure);
    const QString& file = given.positional[1];
    const auto requestsOrFailure = MatchRequestsOf(given.values(matchOption));
    if (const auto* failure = std::get_if<Failure>(&requestsOrFailure))
        return Fail(overlayProgram, streams, *failure);
    const std::vector<MatchRequest>& requests = std::get<std::vector<MatchRequest>>(requestsOrFailure);
    if (requests.empty())
        return Fail(overlayProgram, streams, WrongCall(QStringLiteral("--match N:X,Y を 1 つ以上指定して下さい")));
    const bool fitDistortion = given.has(distortionOption);
    if (fitDistortion && int(requests.size()) < fewestMatchesForDistortion)
        return Fail(overlayProgram, streams,
                    WrongCall(QStringLiteral("--distortion には --match が 4 つ以上必要です")));
    for (const QString& option : {outputOption, pointsOption, cameraOption})
        if (given.has(option) && given.value(option).isEmpty())
            return Fail(overlayProgram, streams, WrongCall(option + QStringLiteral(" にはパスを指定して下さい")));
    if (given.has(outputOption) && !CompositeFormatOfName(given.value(outputOption)))
        return Fail(overlayProgram, streams,
                    WrongCall(QStringLiteral("--output には .png か .jpg で終わる名前を指定して下さい")));
    auto drawOptionsOrFailure = DrawOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&drawOptionsOrFailure))
        return Fail(overlayProgram, streams, *failure);
    DrawOptions& drawOptions = std::get<DrawOptions>(drawOptionsOrFailure);
    const auto terrainOptions = TerrainOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&terrainOptions))
        return Fail(overlayProgram, streams, *failure);

    const std::optional<Photo> read = ReadPhotoFile(photoPath);
    if (!read)
        return Fail(overlayProgram, streams, BadData(Messages::photoNotRead(photoPath)));
    const QByteArray& photoBytes = read->bytes;
    const QImage& photo = read->image;
    const ImageSize image{double(photo.width()), double(photo.height())};
    const PhotoTags tags = ReadPhotoTags(photoBytes);
    const bool tagsHavePosition = tags.latitude_deg && tags.longitude_deg;
    const bool positionFromTags = given.has(exifPositionOption) && !drawOptions.viewpoint;
    if (positionFromTags) {
        if (!tagsHavePosition)
            return Fail(overlayProgram, streams, BadData(Messages::photoWithoutPosition()));
        drawOptions.viewpoint = std::array<QString, 3>{PackedText(*tags.latitude_deg), PackedText(*tags.longitude_deg),
                                                       ShortestForm(tags.altitude_m.value_or(0))};
    }

    const auto loaded = LoadDraw(file, drawOptions, streams);
    if (const auto* failure = std::get_if<Failure>(&loaded))
        return Fail(overlayProgram, streams, *failure);
    const Draw& draw = std::get<Draw>(loaded);
    if (tagsHavePosition && !positionFromTags) {
        const double apart_m
            = ComputeSight(draw.parameters.viewpoint.latitude_deg, draw.parameters.viewpoint.longitude_deg,
                           *tags.latitude_deg, *tags.longitude_deg)
                  .distance_m;
        if (apart_m > positionDisagreement_m)
            Warn(overlayProgram, streams, Messages::photoPositionAway(apart_m / 1000));
    }

    const auto overlaid
        = SolvePhotoOverlay(draw, {image, requests, FocalLengthInPixels(tags, image), fitDistortion});
    if (const auto* failure = std::get_if<PhotoOverlayFailure>(&overlaid))
        return Fail(overlayProgram, streams, BadData(failure->message()));
    const PhotoOverlay& overlay = std::get<PhotoOverlay>(overlaid);
    const PointTable& table = draw.points;
    const std::vector<CameraMatch>& matches = overlay.matches;
    const CameraSolution& solution = overlay.solution;
    OverlayScene scene = overlay.scene;
    if (const auto& t = std::get<std::optional<TerrainOptions>>(terrainOptions)) {
        const auto ridges = TerrainRidgeDirections(*t, draw, streams);
        if (const auto* failure = std::get_if<Failure>(&ridges))
            return Fail(overlayProgram, streams, *failure);
        scene.ridges = ProjectRidgeLines(std::get<std::vector<DirectionLine>>(ridges), solution.camera, image);
    }

    if (given.has(outputOption)) {
        const QString output = given.value(outputOption);
        const std::optional<QByteArray> encoded
            = EncodeComposite(photo, photoBytes, {&scene, &table, overlay.caption}, *CompositeFormatOfName(output));
        if (!encoded)
            return Fail(overlayProgram, streams,
                        BadData(Messages::imageNotSaved() + QStringLiteral(": ") + output));
        if (const std::optional<Failure> failure = WriteOutput(output, *encoded, streams))
            return Fail(overlayProgram, streams, *failure);
    }
    if (given.has(pointsOption))
        if (const std::optional<Failure> failure
            = WriteOutput(given.value(pointsOption), OverlayPointsCsv(scene, table, matches, solution), streams))
            return Fail(overlayProgram, streams, *failure);
    const bool cameraToStandardOutput
        = !given.has(outputOption) && !given.has(pointsOption) && !given.has(cameraOption);
    if (given.has(cameraOption) || cameraToStandardOutput)
        if (const std::optional<Failure> failure
            = WriteOutput(cameraToStandardOutput ? QStringLiteral("-") : given.value(cameraOption),
                          CameraJson(solution, image, matches), streams))
            return Fail(overlayProgram, streams, *failure);
    return exitSuccess;
}

}  // namespace Command
