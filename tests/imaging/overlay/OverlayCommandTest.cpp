/*
 * Runs the overlay command in-process on a synthetic photo and checks its files, its streams and
 * its exit code. The tests of successful runs choose a true camera, ask where it sees the sample's
 * points and hand one or two of those pixels back as matches. What the command derives from them
 * is then compared with the truth, in the points table, the camera JSON or the colours of the
 * composite. The last tests turn to calls and input that must be refused, each with its message
 * and exit code.
 */
#include "overlay/OverlayCommand.h"
#include "TestFiles.h"
#include "camera/CameraTestScene.h"
#include "camera/PhotoTags.h"
#include "command/CommandTesting.h"
#include "overlay/SyntheticPhoto.h"
#include "command/TerrainOptions.h"
#include "overlay/OverlayPainter.h"
#include "text/Messages.h"
#include "visibility/Skyline.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace camera_test;

namespace {

const QString sample = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
// Size of the photo as seen, after its orientation is applied. Matches, projections and composites
// are all measured in this frame.
const ImageSize upright{1500, 1000};
// 高尾山, the sample's viewpoint, in decimal degrees.
constexpr double takaoLatitude_deg = 35 + 37 / 60.0 + 31.0 / 3600;
constexpr double takaoLongitude_deg = 139 + 14 / 60.0 + 37.0 / 3600;

/// The tests' photo at the size of `upright`.
QByteArray SyntheticPhoto(int orientation, PhotoTags tags = {})
{
    return camera_test::SyntheticPhoto(upright, orientation, tags);
}

// Builds "number:x,y", as in "6:700,400". Seventeen significant digits bring a double back
// unchanged from text, so the match holds the exact projected pixel and no rounding enters the
// comparison. `dx_px` shifts the match sideways.
QString MatchArgument(const Seen& seen, double dx_px = 0)
{
    return QStringLiteral("%1:%2,%3")
        .arg(seen.number)
        .arg(seen.pixel.x_px + dx_px, 0, 'g', 17)
        .arg(seen.pixel.y_px, 0, 'g', 17);
}

// One line of the points table. `pixel` is empty for a point without a position, and `hasResidual`
// marks the points that were given as matches.
struct PointRow {
    std::optional<PixelPoint> pixel;
    bool inFrame = false;
    bool hasResidual = false;
};

// Reads the table back, keyed by point number. Fields are split at each comma, so a name must not
// contain one. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::map<int, PointRow> ReadPoints(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList rows = CsvRows(QString::fromUtf8(file.readAll()));
    EXPECT_EQ(rows.takeFirst(), QStringLiteral("number,name,x_px,y_px,in_frame,residual_px"));
    std::map<int, PointRow> points;
    for (const QString& row : rows) {
        const QStringList f = row.split(u',');
        PointRow point;
        if (!f[2].isEmpty())
            point.pixel = PixelPoint{f[2].toDouble(), f[3].toDouble()};
        point.inFrame = f[4] == u"1";
        point.hasResidual = !f[5].isEmpty();
        points[f[0].toInt()] = point;
    }
    return points;
}

// Compares the command's table with what the true camera sees. `matched` is the number of matches
// passed to the command, as a residual is expected for that many points. Every point seen must
// come back within half a pixel in x and in y. An ASSERT that fails ends this helper, not the test
// that called it.
void ExpectPointsAsSeen(const std::map<int, PointRow>& points, const CameraPose& truth, size_t matched)
{
    const std::vector<Seen> seen = SeenPoints(truth, upright);
    ASSERT_GE(seen.size(), 10u);
    size_t withResidual = 0;
    for (const auto& [number, row] : points)
        withResidual += row.hasResidual ? 1 : 0;
    EXPECT_EQ(withResidual, matched);
    for (const Seen& s : seen) {
        // at() throws for a number that the table lacks, so a point seen by the camera but left
        // out fails the test.
        const PointRow& row = points.at(s.number);
        ASSERT_TRUE(row.pixel) << "point " << s.number;
        EXPECT_TRUE(row.inFrame) << "point " << s.number;
        EXPECT_NEAR(row.pixel->x_px, s.pixel.x_px, 0.5) << "point " << s.number;
        EXPECT_NEAR(row.pixel->y_px, s.pixel.y_px, 0.5) << "point " << s.number;
    }
}

}  // namespace

// The parameter is the orientation tag under which the photo is stored: 1 is upright as it is, 6
// needs a quarter turn to be shown.
class OverlayCommandOrientation : public testing::TestWithParam<int> { };

// The sample seen by a camera turned by 5° with Fuji right of centre; the
// matches are pixels of the upright photo whatever way it is stored.
TEST_P(OverlayCommandOrientation, FindsEveryPointFromTwoMatchesOnTheUprightPhoto)
{
    TestFiles files;
    const QString photo = files.writeBytes(QStringLiteral("photo.jpg"), SyntheticPhoto(GetParam()));
    // The third argument is the roll that the JSON must give back, the fourth the focal length in
    // pixels. With 21000 px the 1500 px wide frame spans 2 * atan(750 / 21000), about 4.1°.
    const CameraPose truth = CameraOnFuji(-0.4, 0.6, 5, 21000);
    // The photo's tags give no focal length here. Two points of known direction make up for it,
    // since their distance in pixels gives the scale and their slant the roll.
    const auto [a, b] = FarthestPair(SeenPoints(truth, upright));
    const CommandRun run
        = RunInProcess(Command::RunOverlayCommand,
                       {photo, sample, QStringLiteral("--match"), MatchArgument(a), QStringLiteral("--match"),
                        MatchArgument(b), QStringLiteral("--points"), files.path(QStringLiteral("points.csv")),
                        QStringLiteral("--camera"), files.path(QStringLiteral("camera.json"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    ExpectPointsAsSeen(ReadPoints(files.path(QStringLiteral("points.csv"))), truth, 2);

    QFile json(files.path(QStringLiteral("camera.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject camera = QJsonDocument::fromJson(json.readAll()).object();
    EXPECT_NEAR(camera.value(QStringLiteral("hfov_deg")).toDouble(), HorizontalFieldOfView_deg(truth, upright), 0.01);
    EXPECT_NEAR(camera.value(QStringLiteral("roll_deg")).toDouble(), 5, 1e-6);
    EXPECT_EQ(camera.value(QStringLiteral("matches")).toArray().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(OverlayCommand, OverlayCommandOrientation, testing::Values(1, 6));

TEST(OverlayCommand, FindsEveryPointFromOneMatchWithTheFocalLengthOfTheTags)
{
    PhotoTags tags;
    tags.focalLengthIn35mm_mm = 600;
    // The 35 mm equivalent is scaled by diagonals. For the 1500 by 1000 photo the diagonal is
    // 1802.8 px, that of a 36 by 24 mm frame 43.27 mm, so 600 mm becomes 25000 px.
    const double focal_px = 600 * std::hypot(upright.width_px, upright.height_px) / fullFrameDiagonal_mm;
    TestFiles files;
    const QString photo = files.writeBytes(QStringLiteral("photo.jpg"), SyntheticPhoto(1, tags));
    // One match fixes the direction of the camera once the scale is known, but says nothing of its
    // roll, so the true camera is level here.
    const CameraPose truth = CameraOnFuji(0.3, 0.5, 0, focal_px);
    const std::vector<Seen> seen = SeenPoints(truth, upright);
    ASSERT_FALSE(seen.empty());
    const CommandRun run = RunInProcess(Command::RunOverlayCommand,
                                        {photo, sample, QStringLiteral("--match"), MatchArgument(seen.front()),
                                         QStringLiteral("--points"), files.path(QStringLiteral("points.csv"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ExpectPointsAsSeen(ReadPoints(files.path(QStringLiteral("points.csv"))), truth, 1);
}

TEST(OverlayCommand, PaintsTheTargetsRedOverThePhotoAtItsUprightSize)
{
    TestFiles files;
    // Stored on its side, so a composite painted on the unturned pixels would come out 1000 by
    // 1500.
    const QString photo = files.writeBytes(QStringLiteral("photo.jpg"), SyntheticPhoto(6));
    const CameraPose truth = CameraOnFuji(0, 0.5, 0, 21000);
    const std::vector<Seen> seen = SeenPoints(truth, upright);
    const auto [a, b] = FarthestPair(seen);
    const QString out = files.path(QStringLiteral("out.png"));
    const CommandRun run = RunInProcess(Command::RunOverlayCommand,
                                        {photo, sample, QStringLiteral("--match"), MatchArgument(a),
                                         QStringLiteral("--match"), MatchArgument(b), QStringLiteral("--output"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage composite(out);
    ASSERT_EQ(composite.size(), QSize(int(upright.width_px), int(upright.height_px)));
    // Halfway between two targets on the red line.
    const auto at = [&](int number) {
        return std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.number == number; });
    };
    ASSERT_NE(at(8), seen.end());
    ASSERT_NE(at(9), seen.end());
    const QColor middle = composite.pixelColor(int((at(8)->pixel.x_px + at(9)->pixel.x_px) / 2),
                                               int((at(8)->pixel.y_px + at(9)->pixel.y_px) / 2));
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 100);
    // The sky far above the summit is the photo's.
    EXPECT_EQ(composite.pixelColor(5, 5).blue() > 200, true);
}

// The generated model of the sample, the camera on Fuji: the ridge lines the command's own
// terrain computes, projected by the true camera, fall on grey pixels of the composite, and
// without the model on none.
TEST(OverlayCommand, PaintsTheTerrainsRidgeLinesGreyWhereTheCameraSeesThem)
{
    const QString model = QStringLiteral(KZPANO_SAMPLES_DIR "/terrain/generated-takao-fuji.tif");
    TestFiles files;
    const QString photo = files.writeBytes(QStringLiteral("photo.jpg"), SyntheticPhoto(1));
    // A focal length of 1500 px gives 2 * atan(750 / 1500), about 53°, so ridge lines far to
    // either side of Fuji are in view as well.
    const CameraPose truth = CameraOnFuji(0, 0.5, 0, 1500);
    // Named, not bound: a lambda below takes them.
    const std::pair<Seen, Seen> matched = FarthestPair(SeenPoints(truth, upright));

    // Loading, opening and computing each give a variant, and each needs the result of the step
    // before. The asserts come before std::get, which throws when the variant holds something
    // else.
    const auto loaded = LoadDrawOnBuffers(sample);
    ASSERT_TRUE(std::holds_alternative<Draw>(loaded));
    QBuffer in, out, err;
    for (QBuffer* buffer : {&in, &out, &err})
        buffer->open(QIODevice::ReadWrite);
    Command::Streams streams{in, out, err};
    Command::TerrainOptions options;
    options.paths = {model};
    auto opened = Command::OpenTerrain(options, std::get<Draw>(loaded), Command::overlayProgram, streams);
    ASSERT_TRUE(std::holds_alternative<Command::Terrain>(opened));
    const auto panorama
        = Command::TerrainPanoramaOf(std::get<Command::Terrain>(opened), defaultSkylineStep_deg, streams);
    ASSERT_TRUE(std::holds_alternative<TerrainPanorama>(panorama));
    // Pixels where a ridge should be painted. A direction that Project has no pixel for is
    // skipped, and so is one outside the frame, where the image has no colour to read.
    std::vector<QPoint> onRidges;
    for (const RidgeLine& ridge : std::get<TerrainPanorama>(panorama).ridges)
        for (const TerrainVertex& v : ridge.vertices)
            if (const auto pixel = Project(truth, upright, {v.azimuth_deg, v.elevation_deg});
                pixel && InFrame(upright, *pixel))
                onRidges.emplace_back(int(pixel->x_px), int(pixel->y_px));
    // Keeps the share below meaningful; with no ridge pixels it would divide by zero.
    ASSERT_GT(onRidges.size(), 100u);

    // Runs the command with extra arguments and returns which part of the expected ridge pixels is
    // grey in its composite, from 0 to 1. Both calls write the same file, so each image is read
    // before the next run replaces it.
    const auto greyShare = [&](const QStringList& more) {
        const QString composite = files.path(QStringLiteral("out.png"));
        const CommandRun run = RunInProcess(
            Command::RunOverlayCommand,
            QStringList{photo, sample, QStringLiteral("--match"), MatchArgument(matched.first),
                        QStringLiteral("--match"), MatchArgument(matched.second), QStringLiteral("--output"), composite}
                + more);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage image(composite);
        size_t grey = 0;
        for (const QPoint& p : onRidges) {
            const QColor c = image.pixelColor(p);
            // The photo's sky and land are coloured, the list's red, their halo near white.
            grey += std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12 && c.red() > 60
                && c.red() < 200;
        }
        return double(grey) / double(onRidges.size());
    };
    // Red marks and their halo may cover part of a ridge, so 0.8 is asked for and not 1. The
    // second run, without the model, shows that the grey comes from the terrain and not from the
    // photo.
    EXPECT_GT(greyShare({QStringLiteral("--terrain"), model}), 0.8);
    EXPECT_LT(greyShare({}), 0.2);
}

// A JPEG composite keeps the photo's tags, but stands upright already.
TEST(OverlayCommand, KeepsThePhotosTagsInAJpegCompositeWithTheOrientationUpright)
{
    PhotoTags tags;
    tags.focalLengthIn35mm_mm = 300;
    tags.latitude_deg = takaoLatitude_deg;
    tags.longitude_deg = takaoLongitude_deg;
    TestFiles files;
    const QString photo = files.writeBytes(QStringLiteral("photo.jpg"), SyntheticPhoto(6, tags));
    const CameraPose truth = CameraOnFuji(0, 0.5, 0, 21000);
    const auto [a, b] = FarthestPair(SeenPoints(truth, upright));
    const QString out = files.path(QStringLiteral("out.jpg"));
    const CommandRun run = RunInProcess(Command::RunOverlayCommand,
                                        {photo, sample, QStringLiteral("--match"), MatchArgument(a),
                                         QStringLiteral("--match"), MatchArgument(b), QStringLiteral("--output"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const PhotoTags kept = ReadPhotoTags(bytes);
    // The stored 6 has to become 1 because the pixels have been turned already; with 6 kept, a
    // viewer would turn the picture a second time.
    EXPECT_EQ(kept.orientation, 1);
    EXPECT_EQ(kept.focalLengthIn35mm_mm, 300);
    ASSERT_TRUE(kept.latitude_deg);
    EXPECT_NEAR(*kept.latitude_deg, takaoLatitude_deg, 1e-6);
    const std::optional<QImage> read = ReadUprightPhoto(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), QSize(int(upright.width_px), int(upright.height_px)));
}

struct GpsCase {
    const char* what;
    double latitudeOffset_deg;
    bool useExifPosition;
    bool warned;
};

class OverlayCommandGps : public testing::TestWithParam<GpsCase> { };

TEST_P(OverlayCommandGps, ComparesOrTakesThePhotosPosition)
{
    const GpsCase& c = GetParam();
    PhotoTags tags;
    tags.latitude_deg = takaoLatitude_deg + c.latitudeOffset_deg;
    tags.longitude_deg = takaoLongitude_deg;
    tags.altitude_m = 599;
    TestFiles files;
    const QString photo = files.writeBytes(QStringLiteral("photo.jpg"), SyntheticPhoto(1, tags));
    const CameraPose truth = CameraOnFuji(0, 0.5, 0, 21000);
    const auto [a, b] = FarthestPair(SeenPoints(truth, upright));
    // "-" sends the camera to standard output. The warning has to go to the error stream, or the
    // output would not parse as JSON.
    QStringList arguments = {photo,
                             sample,
                             QStringLiteral("--match"),
                             MatchArgument(a),
                             QStringLiteral("--match"),
                             MatchArgument(b),
                             QStringLiteral("--camera"),
                             QStringLiteral("-")};
    if (c.useExifPosition)
        arguments << QStringLiteral("--use-exif-position");
    const CommandRun run = RunInProcess(Command::RunOverlayCommand, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.contains(QStringLiteral("離れています")), c.warned) << c.what << ": " << run.err.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(run.outBytes).isObject());
}

// One degree of latitude is about 111 km, so 0.045° puts the photo some 5 km north, far enough for
// the warning.
INSTANTIATE_TEST_SUITE_P(OverlayCommand, OverlayCommandGps,
                         testing::Values(GpsCase{"at the viewpoint", 0, false, false},
                                         GpsCase{"5 km north of it", 0.045, false, true},
                                         GpsCase{"taken from the tags", 0, true, false}));

// One refused call. `exitCode` is 2 when the arguments themselves are wrong and 1 when they are
// well formed but the photo or the matches cannot be used. `message` is the beginning of the text
// after the program's name.
struct CommandRefusalCase {
    const char* what;
    QStringList matches;
    QStringList options;
    bool garbledPhoto;
    int exitCode;
    QString message;
};

class OverlayCommandRefusals : public testing::TestWithParam<CommandRefusalCase> { };

TEST_P(OverlayCommandRefusals, SayWhyOnOneLine)
{
    const CommandRefusalCase& c = GetParam();
    TestFiles files;
    const QString photo = files.writeBytes(QStringLiteral("photo.jpg"),
                                           c.garbledPhoto ? QByteArray("not a photo at all") : SyntheticPhoto(1));
    QStringList arguments = {photo, sample};
    for (const QString& match : c.matches)
        arguments << QStringLiteral("--match") << match;
    arguments << c.options;
    const CommandRun run = RunInProcess(Command::RunOverlayCommand, arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kzpano-overlay: ") + c.message))
        << c.what << ": " << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
}

// x = 1500.5 lies half a pixel beyond the width of 1500. 750 and 751 put two different points one
// pixel apart, which makes the field of view too wide to accept. "6:700" lacks its y, and
// --distortion comes with two matches where it needs four.
INSTANTIATE_TEST_SUITE_P(
    OverlayCommand, OverlayCommandRefusals,
    testing::Values(
        CommandRefusalCase{"garbled photo",
                           {QStringLiteral("6:700,400"), QStringLiteral("100:300,800")},
                           {},
                           true,
                           1,
                           QStringLiteral("写真を読めませんでした")},
        CommandRefusalCase{"a point not drawn",
                           {QStringLiteral("6:700,400"), QStringLiteral("999:300,800")},
                           {},
                           false,
                           1,
                           Messages::matchNotDrawn(999)},
        CommandRefusalCase{"outside the photo",
                           {QStringLiteral("6:700,400"), QStringLiteral("100:1500.5,800")},
                           {},
                           false,
                           1,
                           Messages::matchOutsidePhoto(100)},
        CommandRefusalCase{"the same pixel twice",
                           {QStringLiteral("6:700,400"), QStringLiteral("100:700,400")},
                           {},
                           false,
                           1,
                           Messages::matchesAtSamePixel(6, 100)},
        CommandRefusalCase{"one match, no focal length",
                           {QStringLiteral("6:700,400")},
                           {},
                           false,
                           1,
                           Messages::focalLengthUnknown()},
        CommandRefusalCase{"a fish-eye",
                           {QStringLiteral("6:750,500"), QStringLiteral("100:751,500")},
                           {},
                           false,
                           1,
                           Messages::fieldOfViewTooWide()},
        CommandRefusalCase{"no match", {}, {}, false, 2, QStringLiteral("--match N:X,Y を 1 つ以上指定して下さい")},
        CommandRefusalCase{"a match without a pixel",
                           {QStringLiteral("6:700")},
                           {},
                           false,
                           2,
                           QStringLiteral("--match には点番号と画素の位置 N:X,Y を指定して下さい: 6:700")},
        CommandRefusalCase{"k1 from two",
                           {QStringLiteral("6:700,400"), QStringLiteral("100:300,800")},
                           {QStringLiteral("--distortion")},
                           false,
                           2,
                           QStringLiteral("--distortion には --match が 4 つ以上必要です")},
        CommandRefusalCase{"a bitmap",
                           {QStringLiteral("6:700,400"), QStringLiteral("100:300,800")},
                           {QStringLiteral("--output"), QStringLiteral("out.bmp")},
                           false,
                           2,
                           QStringLiteral("--output には .png か .jpg で終わる名前を指定して下さい")}));

// PHOTO, then FILE as every command takes it: each missing or extra one refused in Japanese with the usage.
TEST(OverlayCommand, RefusesAMissingOrExtraPhotoOrFileAsTheOtherCommandsDo)
{
    // The file names need not exist: the test writes no files, so the refusal has to come from the
    // arguments alone.
    const struct {
        QStringList positional;
        QString message;
    } calls[] = {
        {{}, QStringLiteral("PHOTO が指定されていません")},
        {{QStringLiteral("photo.jpg")}, QStringLiteral("FILE が指定されていません")},
        {{QStringLiteral("photo.jpg"), QStringLiteral("a.kzd"), QStringLiteral("b.kzd")},
         QStringLiteral("FILE は 1 つだけ指定して下さい: b.kzd")},
        {{QStringLiteral("-"), QStringLiteral("a.kzd")},
         QStringLiteral("PHOTO にはファイルを指定して下さい (標準入力は FILE にだけ使えます)")},
    };
    for (const auto& call : calls) {
        // The match is well formed, which leaves the positional arguments as the sole fault.
        const CommandRun run = RunInProcess(Command::RunOverlayCommand,
                                            call.positional + QStringList{QStringLiteral("--match=6:700,400")});
        EXPECT_EQ(run.exitCode, Command::exitWrongCall) << call.positional.join(u' ').toStdString();
        // The reason stands on the first line and the usage on the second, so both must be there
        // before they are indexed.
        const QStringList lines = run.err.split(u'\n');
        ASSERT_GE(lines.size(), 2) << run.err.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("kzpano-overlay: ") + call.message);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("使い方: kzpano-overlay "))) << lines[1].toStdString();
    }
}
