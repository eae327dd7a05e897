// The window 写真と重ねる as a user works in it: matches set by clicks in the
// photo, moved and removed, refused, the composite saved, the photo zoomed
// and panned.

#include "AnalysisTesting.h"

#include "QStringPrinter.h"
#include "analysis/PhotoOverlayWindow.h"
#include "analysis/PhotoView.h"
#include "camera/CameraTestScene.h"
#include "camera/PhotoTags.h"
#include "command/CommandTesting.h"
#include "overlay/SyntheticPhoto.h"
#include "overlay/OverlayCommand.h"
#include "text/Messages.h"

#include <QBuffer>
#include <QComboBox>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace camera_test;

namespace {

const QString takao = QStringLiteral("takao-fuji.kzd");
const ImageSize upright{600, 400};
// The sample's Fuji with the subject off centre and the camera turned, as the command's tests see it.
const CameraPose truth = CameraOnFuji(-0.4, 0.6, 5, 8400);

/// The tests' photo at the size of `upright`.
QByteArray SyntheticPhoto(int orientation = 1, PhotoTags tags = {})
{
    return camera_test::SyntheticPhoto(upright, orientation, tags);
}

/// The sample's lines as UTF-8 texts, to be written back with changes.
QStringList SampleLines()
{
    QFile file(QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringDecoder decoder("Shift_JIS");
    QString text = decoder(file.readAll());
    return text.remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
}

/// Turns the wheel over `target` at `at` by `notches` (positive: away from the user).
void Wheel(QWidget* target, const QPoint& at, int notches)
{
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

class PhotoOverlayWindowTest : public AnalysisTest {
protected:
    /// Chooses the photo in the item's open dialog; the window it opens, if any. A message
    /// that follows the dialog is answered into `message`.
    PhotoOverlayWindow* openPhoto(const QString& name, SeenMessage* message = nullptr)
    {
        WhenModalShows([name, message](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("写真のオープン"));
            Find<QLineEdit>(modal, "txtFileName")->setText(name);
            if (message)
                AnswerNextMessage(*message);
            Find<QPushButton>(modal, "cmdOK")->click();
        });
        trigger("MNUKP");
        auto* shown = window->findChild<PhotoOverlayWindow*>();
        if (shown) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        }
        return shown;
    }

    PhotoOverlayWindow* drawAndOpen(const QByteArray& photo = SyntheticPhoto())
    {
        drawSample(takao);
        files.writeBytes(QStringLiteral("photo.jpg"), photo);
        overlay = openPhoto(QStringLiteral("photo.jpg"));
        return overlay;
    }

    PhotoView* view() const { return Find<PhotoView>(overlay, "picPhoto"); }
    AnalysisList* list() const { return Find<AnalysisList>(overlay, "lstPoints"); }
    QString status() const { return Find<QLabel>(overlay, "lblStatus")->text(); }

    /// The device pixel of the view whose centre shows the photo's pixel `p`.
    QPoint deviceOf(const PixelPoint& p) const
    {
        const PixelPoint origin = view()->photoPixelAt(QPointF(0, 0));
        const double scale = 1 / (view()->photoPixelAt(QPointF(1, 0)).x_px - origin.x_px);
        return {int(std::lround(p.x_px * scale - origin.x_px * scale)),
                int(std::lround(p.y_px * scale - origin.y_px * scale))};
    }

    void click(int number, const QPoint& at) const
    {
        list()->choose(number);
        QTest::mouseClick(view(), Qt::LeftButton, {}, at);
    }
    void match(const Seen& seen) const { click(seen.number, deviceOf(seen.pixel)); }

    /// The list's cell of point `number` in `column`.
    QString cell(int number, int column) const
    {
        for (int r = 0; r < list()->shownRows(); ++r)
            if (list()->keyAt(r) == number)
                return list()->textAt(r, column);
        ADD_FAILURE() << "no row of point " << number;
        return {};
    }

    /// Whether the view shows the targets' red within two pixels of the photo's pixel `p`.
    bool redNear(const PixelPoint& p) const
    {
        const QImage shown = view()->grab().toImage();
        const QPoint at = deviceOf(p);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = shown.pixelColor(at + QPoint(dx, dy));
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                    return true;
            }
        return false;
    }

    /// Halfway between the targets 8 and 9 as the true camera sees them: on the red line.
    static PixelPoint OnTheRedLine()
    {
        const std::vector<Seen> seen = SeenPoints(truth, upright);
        const auto at = [&](int number) {
            return *std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.number == number; });
        };
        return {(at(8).pixel.x_px + at(9).pixel.x_px) / 2, (at(8).pixel.y_px + at(9).pixel.y_px) / 2};
    }

    PhotoOverlayWindow* overlay = nullptr;
};

double HorizontalFieldOfViewIn(const QString& status)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("水平画角 ([0-9.]+)°")).match(status);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

TEST_F(PhotoOverlayWindowTest, TwoClickedMatchesLayTheDrawOverThePhotoWithTheirResiduals)
{
    ASSERT_TRUE(drawAndOpen());
    EXPECT_FALSE(overlay->isModal());
    const auto [a, b] = FarthestPair(SeenPoints(truth, upright));

    match(a);
    EXPECT_EQ(status(), Messages::focalLengthUnknown()) << "one match without a focal length waits for the second";
    EXPECT_EQ(cell(a.number, 3), QString());
    EXPECT_FALSE(redNear(OnTheRedLine()));
    EXPECT_FALSE(Find<QPushButton>(overlay, "cmdSave")->isEnabled());

    match(b);
    EXPECT_NEAR(HorizontalFieldOfViewIn(status()), HorizontalFieldOfView_deg(truth, upright), 0.01 * 4);
    for (const Seen& s : {a, b})
        EXPECT_EQ(cell(s.number, 3), QStringLiteral("0.00")) << "two matches fit exactly";
    EXPECT_TRUE(redNear(OnTheRedLine()));
    EXPECT_TRUE(Find<QPushButton>(overlay, "cmdSave")->isEnabled());
}

TEST_F(PhotoOverlayWindowTest, ASecondClickMovesAMatchAndDeleteRemovesIt)
{
    ASSERT_TRUE(drawAndOpen());
    const std::vector<Seen> seen = SeenPoints(truth, upright);
    const std::pair<Seen, Seen> pair = FarthestPair(seen);
    const Seen& a = pair.first;
    const Seen& b = pair.second;
    match(a);
    match(b);
    const Seen& third = *std::find_if(seen.begin(), seen.end(),
                                      [&](const Seen& s) { return s.number != a.number && s.number != b.number; });
    match(third);
    const QString before = cell(third.number, 3);

    click(third.number, deviceOf(third.pixel) + QPoint(12, 0));
    ASSERT_EQ(overlay->matches().size(), 3u);
    EXPECT_GT(overlay->matches()[2].pixel.x_px, third.pixel.x_px + 5);
    EXPECT_NE(cell(third.number, 3), before) << "the moved match's residual follows it";
    EXPECT_GT(cell(third.number, 3).toDouble(), 3);

    list()->choose(third.number);
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(overlay->matches().size(), 2u);
    EXPECT_EQ(cell(third.number, 2), QString());
    EXPECT_EQ(cell(third.number, 3), QString());
    EXPECT_EQ(cell(a.number, 3), QStringLiteral("0.00"));

    list()->choose(b.number);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(overlay->matches().size(), 1u);
    EXPECT_FALSE(redNear(OnTheRedLine())) << "one match without a focal length lays nothing over";
}

enum class Refused { SamePixel, SameDirection, FieldOfView, BesideThePhoto, RedrawWithoutAMatchedPoint };

struct RefusalCase {
    const char* what;
    Refused refused;
};

class PhotoOverlayRefusals : public PhotoOverlayWindowTest, public testing::WithParamInterface<RefusalCase> { };

// Two matches lay the draw over the photo; what is refused then leaves it as it was.
TEST_P(PhotoOverlayRefusals, SayWhyAndChangeNothing)
{
    // Named, not bound: lambdas below take them.
    const std::pair<Seen, Seen> pair = FarthestPair(SeenPoints(truth, upright));
    const Seen& a = pair.first;
    const Seen& b = pair.second;
    // Point 150 stands where a does: one direction for two numbers.
    const auto numbered = [](int number) { return QStringLiteral("&%1").arg(number, 3, 10, QChar(u'0')); };
    QStringList lines = SampleLines();
    for (const QString& line : SampleLines())
        if (line.endsWith(numbered(a.number)))
            lines << line.left(line.size() - 4) + numbered(150);
    files.writeKzd(takao, lines);
    open(takao);
    ASSERT_TRUE(focusBackIn("Text1"));
    trigger("MNUDE");
    files.writeBytes(QStringLiteral("photo.jpg"), SyntheticPhoto());
    overlay = openPhoto(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(overlay);
    match(a);
    match(b);
    ASSERT_TRUE(redNear(OnTheRedLine()));
    const Refused refused = GetParam().refused;
    const PixelPoint centre{upright.width_px / 2, upright.height_px / 2};
    if (refused == Refused::FieldOfView) {
        // Zoomed in about the photo's centre, one match just left of it: the second, just
        // right of it, is refused.
        for (const Seen& s : {a, b}) {
            list()->choose(s.number);
            QTest::keyClick(list(), Qt::Key_Delete);
        }
        Wheel(view(), deviceOf(centre), 4);
        click(6, deviceOf(centre) - QPoint(1, 0));
    }
    const int other = a.number != 6 && b.number != 6 ? 6 : 7;  // a target matched neither way
    const std::vector<MatchRequest> matches = overlay->matches();
    const QList<QStringList> rows = RowsOf(list());
    const QString shownStatus = status();

    SeenMessage seen;
    AnswerNextMessage(seen);
    QString expected;
    switch (refused) {
    case Refused::SamePixel:
        click(other, deviceOf(a.pixel));
        expected = Messages::matchesAtSamePixel(a.number, other);
        break;
    case Refused::SameDirection:
        click(150, deviceOf(a.pixel) + QPoint(20, 20));
        expected = Messages::matchesInSameDirection(a.number, 150);
        break;
    case Refused::FieldOfView:
        // Two points degrees apart, a pixel apart in the photo.
        click(100, deviceOf(centre) + QPoint(1, 0));
        expected = Messages::fieldOfViewTooWide();
        break;
    case Refused::BesideThePhoto: {
        // Zoomed out, the photo has the view's grey around it.
        Wheel(view(), QPoint(view()->width() / 2, view()->height() / 2), -4);
        click(other, QPoint(1, 1));
        expected = Messages::matchOutsidePhoto(other);
        break;
    }
    case Refused::RedrawWithoutAMatchedPoint:
        lines.removeIf([&](const QString& line) { return line.endsWith(numbered(a.number)); });
        files.writeKzd(takao, lines);
        trigger("MNUDE");
        expected = Messages::matchNotDrawn(a.number);
        break;
    }
    EXPECT_TRUE(seen.shown) << GetParam().what;
    EXPECT_EQ(seen.text, expected) << GetParam().what;
    EXPECT_EQ(seen.title, Messages::refusedInputTitle());
    ASSERT_EQ(overlay->matches().size(), matches.size());
    for (size_t i = 0; i < matches.size(); ++i) {
        EXPECT_EQ(overlay->matches()[i].number, matches[i].number);
        EXPECT_EQ(overlay->matches()[i].pixel.x_px, matches[i].pixel.x_px);
        EXPECT_EQ(overlay->matches()[i].pixel.y_px, matches[i].pixel.y_px);
    }
    EXPECT_EQ(RowsOf(list()), rows);
    EXPECT_EQ(status(), shownStatus);
    if (refused != Refused::BesideThePhoto && refused != Refused::FieldOfView) {
        EXPECT_TRUE(redNear(OnTheRedLine())) << "the overlay stays";
    }
}

INSTANTIATE_TEST_SUITE_P(PhotoOverlayWindow, PhotoOverlayRefusals,
                         testing::Values(RefusalCase{"a second point at a matched pixel", Refused::SamePixel},
                                         RefusalCase{"two points in one direction", Refused::SameDirection},
                                         RefusalCase{"a field of view over 170°", Refused::FieldOfView},
                                         RefusalCase{"a click beside the photo", Refused::BesideThePhoto},
                                         RefusalCase{"a redraw without a matched point",
                                                     Refused::RedrawWithoutAMatchedPoint}));

}  // namespace

namespace {

struct SaveCase {
    const char* what;
    int typeIndex;  ///< in the save-as dialog's type list
    const char* name;
    int orientation;  ///< of the photo as stored
};

class PhotoOverlaySaving : public PhotoOverlayWindowTest, public testing::WithParamInterface<SaveCase> { };

// What 保存 writes is what kzpano-overlay --output writes for the same matches; a JPEG keeps
// the photo's tags and stands upright.
TEST_P(PhotoOverlaySaving, WritesTheCommandsCompositeAndAJpegKeepsTheTagsUpright)
{
    const SaveCase& c = GetParam();
    PhotoTags tags;
    tags.focalLengthIn35mm_mm = 1200;
    tags.latitude_deg = 35.6;
    tags.longitude_deg = 139.2;
    ASSERT_TRUE(drawAndOpen(SyntheticPhoto(c.orientation, tags)));
    const auto [a, b] = FarthestPair(SeenPoints(truth, upright));
    match(a);
    match(b);

    const QString name = QString::fromLatin1(c.name);
    WhenModalShows([&](QWidget* modal) {
        Find<QComboBox>(modal, "cboFileType")->setCurrentIndex(c.typeIndex);
        Find<QLineEdit>(modal, "txtFileName")->setText(name);
        Find<QPushButton>(modal, "cmdOK")->click();
    });
    Find<QPushButton>(overlay, "cmdSave")->click();
    QFile saved(files.path(name));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.what;
    const QByteArray savedBytes = saved.readAll();

    QStringList arguments{files.path(QStringLiteral("photo.jpg")), files.path(takao)};
    for (const MatchRequest& m : overlay->matches())
        arguments << QStringLiteral("--match")
                  << QStringLiteral("%1:%2,%3")
                         .arg(QString::number(m.number), QString::number(m.pixel.x_px, 'g', 17),
                              QString::number(m.pixel.y_px, 'g', 17));
    const QString commandOutput = files.path(QStringLiteral("command-") + name);
    const CommandRun run
        = RunInProcess(Command::RunOverlayCommand, arguments << QStringLiteral("--output") << commandOutput);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage ours = QImage::fromData(savedBytes).convertToFormat(QImage::Format_RGB32);
    const QImage theirs = QImage(commandOutput).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ours.size(), QSize(int(upright.width_px), int(upright.height_px))) << c.what;
    EXPECT_TRUE(ours == theirs) << c.what << ": the same pixels";

    const PhotoTags kept = ReadPhotoTags(savedBytes);
    if (c.typeIndex == 0) {
        EXPECT_TRUE(savedBytes.startsWith("\x89PNG"));
    } else {
        EXPECT_TRUE(savedBytes.startsWith("\xff\xd8"));
        EXPECT_EQ(kept.orientation, 1) << c.what;
        EXPECT_EQ(kept.focalLengthIn35mm_mm, 1200);
        ASSERT_TRUE(kept.latitude_deg);
        EXPECT_NEAR(*kept.latitude_deg, 35.6, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(PhotoOverlayWindow, PhotoOverlaySaving,
                         testing::Values(SaveCase{"PNG", 0, "composite.png", 1},
                                         SaveCase{"JPEG of an upright photo", 1, "composite.jpg", 1},
                                         SaveCase{"JPEG of a photo stored turned", 1, "composite.jpg", 6}));

/// The photo's sky with one dark square, its centre at `mark`.
QByteArray MarkedPhoto(const PixelPoint& mark)
{
    QImage image(int(upright.width_px), int(upright.height_px), QImage::Format_RGB32);
    image.fill(QColor(150, 190, 230));
    QPainter painter(&image);
    painter.fillRect(QRectF(mark.x_px - 2, mark.y_px - 2, 4, 4), Qt::black);
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "png"));
    return buffer.data();
}

/// The centre of the dark pixels a view shows, in its device pixels.
std::optional<QPointF> DarkCentre(const QImage& shown)
{
    double x = 0, y = 0, count = 0;
    for (int j = 0; j < shown.height(); ++j)
        for (int i = 0; i < shown.width(); ++i)
            if (qGray(shown.pixel(i, j)) < 60) {
                x += i;
                y += j;
                ++count;
            }
    if (count == 0)
        return std::nullopt;
    return QPointF(x / count, y / count);
}

// Zoomed about the cursor and panned, a click still lands on the photo's pixel shown under it:
// the mark found where the view paints it is matched at the mark's own pixel.
TEST_F(PhotoOverlayWindowTest, ZoomAndPanKeepAClickOnThePixelShownUnderIt)
{
    const PixelPoint mark{412, 153};
    ASSERT_TRUE(drawAndOpen(MarkedPhoto(mark)));
    const auto matchAtTheMark = [&] {
        const std::optional<QPointF> centre = DarkCentre(view()->grab().toImage());
        EXPECT_TRUE(centre);
        if (!centre)
            return PixelPoint{};
        click(6, centre->toPoint());
        EXPECT_EQ(overlay->matches().size(), 1u);
        const PixelPoint at = overlay->matches().empty() ? PixelPoint{} : overlay->matches().front().pixel;
        list()->choose(6);
        QTest::keyClick(list(), Qt::Key_Delete);
        return at;
    };
    const auto widthOfTenDevicePixels = [&] {
        return view()->photoPixelAt(QPointF(10, 0)).x_px - view()->photoPixelAt(QPointF(0, 0)).x_px;
    };

    const PixelPoint fitted = matchAtTheMark();
    EXPECT_NEAR(fitted.x_px, mark.x_px, 1);
    EXPECT_NEAR(fitted.y_px, mark.y_px, 1);
    const double fittedWidth = widthOfTenDevicePixels();

    // Three notches in about a point beside the mark, then a drag.
    const std::optional<QPointF> shownAt = DarkCentre(view()->grab().toImage());
    ASSERT_TRUE(shownAt);
    Wheel(view(), shownAt->toPoint() + QPoint(-40, 25), 3);
    EXPECT_NEAR(widthOfTenDevicePixels(), fittedWidth / std::pow(1.25, 3), 1e-9);
    const QPoint from(view()->width() / 2, view()->height() / 2);
    QTest::mousePress(view(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view(), from + QPoint(-30, 10));
    QTest::mouseMove(view(), from + QPoint(-60, 20));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, from + QPoint(-60, 20));
    EXPECT_TRUE(overlay->matches().empty()) << "a drag sets no match";

    const PixelPoint zoomed = matchAtTheMark();
    EXPECT_NEAR(zoomed.x_px, mark.x_px, 0.5);
    EXPECT_NEAR(zoomed.y_px, mark.y_px, 0.5);
}

// 解析 → 写真と重ねる: what is missing before a draw, an unreadable photo, then one window that
// is raised when the item is chosen again.
TEST_F(PhotoOverlayWindowTest, TheItemSaysWhatIsMissingAndOpensOneWindow)
{
    const SeenMessage beforeAnything = messageOf([&] { trigger("MNUKP"); });
    EXPECT_EQ(beforeAnything.text, Messages::noDataFile());
    ASSERT_TRUE(QFile::copy(samplePath(takao), files.path(takao)));
    open(takao);
    ASSERT_TRUE(focusBackIn("Text1"));
    const SeenMessage beforeADraw = messageOf([&] { trigger("MNUKP"); });
    EXPECT_EQ(beforeADraw.text, Messages::notDrawnYet());
    EXPECT_EQ(beforeADraw.title, Messages::refusedInputTitle());
    trigger("MNUDE");

    files.writeBytes(QStringLiteral("broken.jpg"), QByteArray("not a photo at all"));
    SeenMessage unreadable;
    EXPECT_EQ(openPhoto(QStringLiteral("broken.jpg"), &unreadable), nullptr);
    EXPECT_EQ(unreadable.text, Messages::photoNotRead(files.path(QStringLiteral("broken.jpg"))));
    EXPECT_EQ(unreadable.title, Messages::failedOperationTitle());

    files.writeBytes(QStringLiteral("photo.jpg"), SyntheticPhoto());
    overlay = openPhoto(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->windowTitle(), QStringLiteral("写真と重ねる（photo.jpg）"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    bool dialogCame = false;
    WhenModalShows([&](QWidget* modal) {
        dialogCame = true;
        modal->close();
    });
    trigger("MNUKP");
    CancelPendingAnswers();
    EXPECT_FALSE(dialogCame) << "chosen again, the open window is raised";
    EXPECT_EQ(window->findChildren<PhotoOverlayWindow*>().size(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(overlay));
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChildren<PhotoOverlayWindow*>().isEmpty(); }))
        << "Esc closes it";

    const QPointer<PhotoOverlayWindow> again = openPhoto(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(again);
    window->close();
    EXPECT_TRUE(!again || !again->isVisible()) << "it goes with the main window";
}

// Qt's reader refuses a photo of this size (400 MB of pixels once read) unless its allocation
// limit is raised. One colour makes a small file, and a JPEG of it is quick to write.
TEST(PhotoFile, AHundredMegapixelPhotoOpens)
{
    TestFiles files;
    QByteArray jpeg;
    {
        QImage image(10000, 10000, QImage::Format_RGB888);
        image.fill(QColor(120, 160, 200));
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(50);
        ASSERT_TRUE(writer.write(image));
    }
    const std::optional<Photo> photo = ReadPhotoFile(files.writeBytes(QStringLiteral("large.jpg"), jpeg));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->image.size(), QSize(10000, 10000));
    const QColor corner = photo->image.pixelColor(9999, 9999);
    EXPECT_NEAR(corner.red(), 120, 8);  // as JPEG keeps a colour
    EXPECT_NEAR(corner.blue(), 200, 8);
}

}  // namespace
