// The elevation model in the main window: chosen through its dialog or
// dropped on the window, drawn under the list's lines in the picture and the
// saved bitmap, found by a right-click, and read by the verdicts and the data
// check; without one, the picture is what it always was.

#include "analysis/AnalysisTesting.h"

#include "QStringPrinter.h"
#include "analysis/DataCheckWindow.h"
#include "analysis/VisibilityWindow.h"
#include "command/TerrainOptions.h"
#include "dialogs/Form3.h"
#include "layout/PictureLayout.h"
#include "painting/ImageFile.h"
#include "painting/Inks.h"
#include "painting/PanoramaPainter.h"
#include "search/PointSearch.h"
#include "search/TerrainSearch.h"
#include "terrain/Datum.h"
#include "ui/EntryField.h"
#include "ui/Fonts.h"
#include "ui/LateProgress.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace {

// Drives the main window over a sample data file with an elevation model and compares what it
// shows with what the core functions give for the same draw. The fixture copies the model into the
// test's folder, and aimedModel opens it and points it at a draw; coreLines and coreSights build
// on that to get the expected lines and sight lines. VerdictsPainted turns those into a whole
// expected picture, so most checks on marks compare images rather than single pixels. Modal
// dialogs block the action that opens them, so each answer has to be registered before the action
// is triggered. A long-task threshold or pending answer that a test changes has to be put back
// before its next step.
const QString takao = QStringLiteral("takao-fuji.kzd");
const QString model = QStringLiteral("generated-takao-fuji.tif");
const QString noModelItem = QStringLiteral("地形データ(&T)…");
const QString behind = QStringLiteral("behind.kzd");

// The macro is a string literal, so the folder is joined on at compile time and the file name at
// run time. Tests use this path as the source of a copy and choose the copy, not the sample
// itself.
QString ModelSample() { return QStringLiteral(KZPANO_SAMPLES_DIR "/terrain/") + model; }

// A file that cannot be opened reads as "(none)", so a bitmap that was not written shows up in a
// failed comparison as that word instead of as empty content.
QByteArray ContentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// The match is exact: a pixel that blends a terrain grey with another colour does not count. The
// painter's two greys, for ridges and for the skyline, are both accepted; the skyline is looked
// for separately where it matters.
bool IsTerrainInk(const QColor& c) { return c == terrainRidgeGrey() || c == terrainSkylineGrey(); }

class TerrainWindowTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        // The copy keeps its own name because tests choose it by that name and the VRT files refer
        // to it relative to their own folder. A failed copy is fatal here, and a fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(QFile::copy(ModelSample(), files.path(model)));
    }

    // The text of this menu item is how tests see which model is chosen: it carries the model's
    // file or folder name in brackets, or equals noModelItem when there is none.
    QString itemText() const { return control<QAction>("MNUKT")->text(); }

    // The model `name` opened as the window opens it, aimed at `draw`.
    Command::Terrain aimedModel(const Draw& draw, const QString& name, bool tokyo) const
    {
        Command::TerrainOptions options;
        options.paths = QStringList{files.path(name)};
        options.tokyoDatum = tokyo;
        auto opened = Command::OpenTerrainModel(options);
        // EXPECT is used because a function that returns a value cannot hold an ASSERT. If the
        // open failed, std::get on the next line throws, which ends the test as a failure.
        EXPECT_TRUE(std::holds_alternative<Command::Terrain>(opened));
        Command::Terrain terrain = std::get<Command::Terrain>(std::move(opened));
        // AimTerrain returns something that tests true when it has a complaint, so a false result
        // means the model accepts the viewpoint. The model is returned by value and belongs to the
        // caller.
        EXPECT_FALSE(Command::AimTerrain(terrain, draw));
        return terrain;
    }

    // The terrain's lines of the sample's draw as the core lays them out, for the window's zoom and datum.
    std::vector<TerrainPictureLine> coreLines(const Draw& draw, bool tokyo = false) const
    {
        Command::Terrain terrain = aimedModel(draw, model, tokyo);
        // The view starts as the eye that aiming worked out, and then its azimuth start, span and
        // step are replaced by those of the picture's columns. Without this the panorama would be
        // sampled at other directions than the window's, and vertices would not fall where the
        // window draws them.
        TerrainView view = terrain.eye;
        const PictureAzimuths columns = PictureColumnsOf(draw.picture.view);
        view.fromAzimuth_deg = columns.from_deg;
        view.span_deg = columns.span_deg;
        view.step_deg = columns.step_deg;
        auto panorama = Command::TerrainPanoramaOf(terrain, view, {});
        EXPECT_TRUE(std::holds_alternative<TerrainPanorama>(panorama));
        return LayOutTerrain(draw, std::get<TerrainPanorama>(panorama));
    }

    // The terrain along each point's sight line of `draw` as the core gives it, over the model `name`.
    TerrainSights coreSights(const Draw& draw, const QString& name = model, bool tokyo = false) const
    {
        // Every call opens and aims the model afresh, so the result owes nothing to sight lines
        // the window may have kept. That independence is what lets the tests catch the window
        // using kept ones for the wrong datum or model.
        Command::Terrain terrain = aimedModel(draw, name, tokyo);
        auto sights = Command::TerrainSightLines(terrain, draw.points, draw.heights, TerrainProgress());
        EXPECT_TRUE(std::holds_alternative<TerrainSights>(sights));
        return std::get<TerrainSights>(std::move(sights));
    }

    // The draw the window makes of the data file `name` with its own viewpoint.
    Draw drawOf(const QString& name) const
    {
        // The viewpoint comes from the window's fields as they stand at the call, so the data file
        // must be open in the window first. The last two settings are fixed, and the zoom is the
        // full one; a test that zooms needs SampleDraw with its own code instead.
        auto drawn = DrawDataFile(files.path(name),
                                  {field("Text1")->text(), field("Text2")->text(), field("Text3")->text(),
                                   QStringLiteral("0"), QStringLiteral("14.7")},
                                  zoomCodeFull);
        EXPECT_TRUE(std::holds_alternative<Draw>(drawn));
        return std::get<Draw>(std::move(drawn));
    }

    // The picture of `draw` over `lines` with the verdicts shown, painted afresh.
    static QImage VerdictsPainted(const Draw& draw, const std::vector<TerrainPictureLine>& lines,
                                  const std::vector<PointVisibility>& verdicts)
    {
        // A picture box without a parent, with the size, background and font set here, stands in
        // for the window's. Images are compared as a whole, so a difference in any of these would
        // fail every comparison even with the right marks.
        PictureBox fresh(nullptr, pictureWidth_twips, pictureHeight_twips, backgroundColour, GothicFont(9.75));
        PaintDraw(fresh.canvas(), draw, lines, NoteChoice{false, true}, verdicts);
        return fresh.image();
    }

    // The visibility window's cell in `column` of point 6's row; "(none)" when it has no such row.
    static QString CellOfPoint6(VisibilityWindow* shown, int column)
    {
        // Column 0 holds the point's number as text. A missing row gives "(none)" and not an empty
        // string, because an empty cell has a meaning of its own: in the occluder column it says
        // that nothing stands before the point.
        for (const QStringList& row : RowsOf(Find<AnalysisList>(shown, "lstPoints")))
            if (row[0] == u"6")
                return row[column];
        return QStringLiteral("(none)");
    }

    // The verdict words the visibility window lists, by point number.
    static std::map<int, QString> VerdictWordsOf(VisibilityWindow* shown)
    {
        // Keying by number makes the comparison independent of the order of the rows in the list.
        // Column 5 holds the verdict word.
        std::map<int, QString> words;
        for (const QStringList& row : RowsOf(Find<AnalysisList>(shown, "lstPoints")))
            words[row[0].toInt()] = row[5];
        return words;
    }
    // Gives the core's verdicts the same shape as the list's rows, so the two maps can be compared
    // with one ==. A difference in the set of points fails as well as a difference in a word.
    static std::map<int, QString> VerdictWordsOf(const std::vector<PointVisibility>& verdicts)
    {
        std::map<int, QString> words;
        for (const PointVisibility& v : verdicts)
            words[v.number] = VerdictWord(v.verdict);
        return words;
    }

    // What the window's status line says; nothing while it has none.
    QString statusLine() const
    {
        const auto* line = window->findChild<QLabel*>(QStringLiteral("lblStatus"));
        return line && line->isVisible() ? line->text() : QString();
    }

    // The picture's verdicts painted again, as a user unchecks 見え方を表示 and checks it again.
    void showVerdictsAgain() const
    {
        // Both steps are needed: setChecked(true) on an action that is already checked emits no
        // signal, so nothing would be repainted.
        control<QAction>("MNUGH")->setChecked(false);
        control<QAction>("MNUGH")->setChecked(true);
    }

    // The viewpoint is spelled out here, the same 高尾山 position and height that the tests' own data
    // files carry, so this draw does not depend on the window's fields. The zoom code lets a test
    // match whichever zoom button it has clicked.
    static Draw SampleDraw(int16_t zoomCode = zoomCodeFull)
    {
        auto drawn = DrawDataFile(samplePath(takao),
                                  {QStringLiteral("35.37310"), QStringLiteral("139.14370"), QStringLiteral("599"),
                                   QStringLiteral("0"), QStringLiteral("14.7")},
                                  zoomCode);
        EXPECT_TRUE(std::holds_alternative<Draw>(drawn));
        return std::get<Draw>(std::move(drawn));
    }

    // The sample's model read at twelve times its cells, some 70 million: work long enough to be cancelled.
    void writeFineModel() { writeModelVrt(QStringLiteral("fine.vrt"), 12); }

    // The sample's model seen through a VRT `name`: read at `scale` times its cells, moved `west_deg`
    // westwards, and with `flat` all at sea level.
    void writeModelVrt(const QString& name, int scale, double west_deg = 0, bool flat = false)
    {
        // GDAL applies a scale and an offset only in a ComplexSource. With a ratio of 0 and an
        // offset of 0 each height h becomes h * 0 + 0 = 0, which is the flat sea; a SimpleSource
        // copies the heights as they are.
        const QString source = flat ? QStringLiteral("ComplexSource") : QStringLiteral("SimpleSource");
        // The raster grows by the scale while the cell shrinks by it, so the ground covered stays
        // the same: 820 cells of 0.001 degrees or, at 12, 9840 cells of 0.001 / 12 both span 0.82
        // degrees. At 12 that makes 9840 x 6864 = 67,541,760 cells. Seventeen digits let a double
        // survive the trip through text, so the edges do not drift.
        const QString vrt
            = QStringLiteral("<VRTDataset rasterXSize=\"%1\" rasterYSize=\"%2\">\n"
                             "  <SRS>EPSG:4326</SRS>\n"
                             "  <GeoTransform>%5, %3, 0, 35.775277777777774, 0, -%3</GeoTransform>\n"
                             "  <VRTRasterBand dataType=\"Int16\" band=\"1\">\n"
                             "    <%6>\n"
                             "      <SourceFilename relativeToVRT=\"1\">%4</SourceFilename>\n"
                             "      <SourceBand>1</SourceBand>\n"
                             "      <SrcRect xOff=\"0\" yOff=\"0\" xSize=\"820\" ySize=\"572\"/>\n"
                             "      <DstRect xOff=\"0\" yOff=\"0\" xSize=\"%1\" ySize=\"%2\"/>\n"
                             "%7"
                             "    </%6>\n"
                             "  </VRTRasterBand>\n"
                             "</VRTDataset>\n")
                  .arg(QString::number(820 * scale), QString::number(572 * scale),
                       QString::number(0.001 / scale, 'g', 17), model,
                       QString::number(138.57397222222221 - west_deg, 'g', 17), source,
                       flat ? QStringLiteral("      <ScaleOffset>0</ScaleOffset><ScaleRatio>0</ScaleRatio>\n")
                            : QString());
        files.writeBytes(name, vrt.toUtf8());
    }

    // Two points behind 富士山 from 高尾山 with no line before them: the model's ground alone hides them.
    void openBehindTheMountain()
    {
        // The row marked X is where the eye stands and gets no verdict; the codes &006 and &007
        // give the other two rows the numbers 6 and 7, by which the tests look them up. Point 6 is
        // written first, so it is also the front of the core's verdicts.
        files.writeKzd(behind,
                       {QStringLiteral("高尾山 35.37310 139.14370 599 X"),
                        QStringLiteral("裏の一 35.18000 138.39000 1500 &006"),
                        QStringLiteral("裏の二 35.17000 138.38000 1500 &007")});
        open(behind);
    }

    // Those points drawn over the model with 見え方を表示 checked.
    void drawBehindTheMountainOverTheModel()
    {
        // The model is chosen and the verdicts are checked before the draw, so that one draw
        // brings both lines and marks. The ASSERT leaves only this helper, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with no model.
        openBehindTheMountain();
        ASSERT_FALSE(chooseTerrain(model).after.shown);
        control<QAction>("MNUGH")->setChecked(true);
        trigger("MNUDE");
    }

    // Sends the two events a drag ends with, straight to the window. The mime data lives on this
    // stack frame, so it outlasts both events but not the call.
    void drop(const QString& path, bool expectAccepted)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Starting from ignored means that an accepted event can only have been accepted by a
        // handler.
        enter.ignore();
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), expectAccepted) << path.toStdString();
        // A window that refuses the enter gets no drop from Qt either, so the second event is left
        // out and the refusal is the whole result.
        if (!enter.isAccepted())
            return;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        dropped.ignore();
        QApplication::sendEvent(window.get(), &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        // The model is opened once the drop has ended, from the event loop.
        QCoreApplication::processEvents();
    }
};

TEST_F(TerrainWindowTest, ModelsLinesAreDrawnUnderTheListsAndSavedAndGoWithTheModel)
{
    // This picture, at full zoom and without a model, is the reference for the rest of the test.
    // The scan that follows also shows that no other ink has a terrain grey, which the later pixel
    // counts rely on.
    drawSample(takao);
    const QImage without = picture();
    save(QStringLiteral("without.bmp"));
    for (int y = 0; y < without.height(); ++y)
        for (int x = 0; x < without.width(); ++x)
            ASSERT_FALSE(IsTerrainInk(without.pixelColor(x, y))) << "no grey without a model: " << x << "," << y;

    EXPECT_EQ(itemText(), noModelItem);
    EXPECT_FALSE(control<QAction>("MNUKU")->isEnabled());
    const TerrainChoiceMessages said = chooseTerrain(model);
    EXPECT_FALSE(said.inDialog.shown || said.after.shown) << said.after.text.toStdString();
    EXPECT_EQ(itemText(), QStringLiteral("地形データ（generated-takao-fuji.tif）(&T)…"));
    EXPECT_TRUE(control<QAction>("MNUKU")->isEnabled());
    EXPECT_EQ(picture(), without) << "choosing draws nothing by itself";

    // Each button redraws at its own zoom: Command5 at the full one, Command8 at the threefold
    // one. The choice of the model becomes visible in the picture through this redraw.
    for (const char* zoomButton : {"Command5", "Command8"}) {
        SCOPED_TRACE(zoomButton);
        button(zoomButton)->click();
        const QImage with = picture();
        // The list's red and black stand over the terrain's grey, pixel for pixel.
        int terrainPixels = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                terrainPixels += IsTerrainInk(with.pixelColor(x, y)) ? 1 : 0;
                const QColor list = without.pixelColor(x, y);
                // The reference was drawn at full zoom, so a pixel for pixel comparison with it
                // has meaning only after Command5. Red and black belong to the list and must
                // survive; other pixels may have turned grey.
                if (std::string(zoomButton) == "Command5" && (list == inkRed() || list == inkBlack())) {
                    ASSERT_EQ(with.pixelColor(x, y), list) << x << "," << y;
                }
            }
        EXPECT_GT(terrainPixels, 200);
        // Each vertex the core lays out inside the area is drawn there, in grey unless a list's line covers it.
        const Draw draw = SampleDraw(std::string(zoomButton) == "Command5" ? zoomCodeFull : zoomCodeThree);
        int inside = 0;
        int grey = 0;
        for (const TerrainPictureLine& line : coreLines(draw))
            for (const TwipPoint& p : line.points) {
                const int px = Pixels(p.x_twips);
                const int py = Pixels(p.y_twips);
                // Leaving out the outermost pixels keeps the 3 x 3 search below inside the image:
                // px runs from 1 to width - 2, so px - 1 and px + 1 are both valid columns.
                if (px < 1 || py < 1 || px >= with.width() - 1 || py >= with.height() - 1)
                    continue;
                ++inside;
                bool found = false;
                // A neighbour counts too, since a line may pass one pixel beside the rounded
                // vertex.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        found = found || IsTerrainInk(with.pixelColor(px + dx, py + dy));
                grey += found ? 1 : 0;
            }
        EXPECT_GT(inside, 200);
        // The tenth that may be missing leaves room for vertices the list's lines cover. With
        // integer division, 201 vertices inside give 201 * 9 / 10 = 180, so at least 181 must be
        // grey.
        EXPECT_GT(grey, inside * 9 / 10);
        // The skyline's darker grey is there too (enlarged, it lies above the picture).
        if (std::string(zoomButton) != "Command5")
            continue;
        bool skyline = false;
        for (int y = 0; y < with.height() && !skyline; ++y)
            for (int x = 0; x < with.width() && !skyline; ++x)
                skyline = with.pixelColor(x, y) == terrainSkylineGrey();
        EXPECT_TRUE(skyline);
    }

    save(QStringLiteral("with.bmp"));
    // The file may load in another pixel format than the picture on screen, and images of
    // different formats do not compare equal, so it is converted before the comparison.
    const QImage saved(files.path(QStringLiteral("with.bmp")));
    EXPECT_EQ(saved.convertToFormat(picture().format()), picture()) << "the bitmap holds the terrain as shown";

    trigger("MNUKU");
    EXPECT_EQ(itemText(), noModelItem);
    // The last draw was the enlarged one, so the picture has to go back to full zoom before it can
    // match the reference. Taking the model away does not itself restore that zoom.
    button("Command5")->click();
    EXPECT_EQ(picture(), without);
    save(QStringLiteral("again.bmp"));
    EXPECT_EQ(ContentOf(files.path(QStringLiteral("again.bmp"))), ContentOf(files.path(QStringLiteral("without.bmp"))));
}

TEST_F(TerrainWindowTest, DialogTakesTheModelsTypesInAnyCaseAndFoldersThatHoldThemAndLeavesTheOptions)
{
    // Opens the options dialog, reads the tree height, types a new one unless the argument is
    // empty, and accepts. The handler is set up before the trigger because the trigger returns
    // only when the dialog has closed; by then the captured variable holds the old value.
    const auto options = [this](const QString& treeHeight) {
        QString was;
        WhenModalShows([&was, treeHeight](QWidget* modal) {
            auto* field = Find<QLineEdit>(modal, "Text1");
            was = field->text();
            if (!treeHeight.isEmpty())
                field->setText(treeHeight);
            Find<QPushButton>(modal, "Command3")->click();
        });
        trigger("MNUAA");
        return was;
    };
    options(QStringLiteral("12"));
    // The names cover an upper-case extension, a mixed-case one inside a folder, and a folder with
    // nothing but a text file, so acceptance by folder depends on what it holds and not on its
    // being a folder.
    ASSERT_TRUE(QFile::copy(ModelSample(), files.path(QStringLiteral("UPPER.TIF"))));
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("tiles"))));
    ASSERT_TRUE(QFile::copy(ModelSample(), files.path(QStringLiteral("tiles/tile.Tif"))));
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("empty"))));
    files.writeBytes(QStringLiteral("empty/notes.txt"), "x");
    files.writeBytes(QStringLiteral("notes.txt"), "x");
    const QString refused = QStringLiteral("標高データではありません");
    // The rows run in order on one window and build on each other. After "tiles" is chosen, the
    // three refused names must leave the item showing "tiles", which proves that a refusal keeps
    // the earlier choice.
    const struct {
        const char* name;
        QString refusal;  ///< in the dialog; empty: chosen
        QString item;     ///< the item's text afterwards
    } cases[] = {
        {"UPPER.TIF", {}, QStringLiteral("地形データ（UPPER.TIF）(&T)…")},
        {"generated-takao-fuji.tif", {}, QStringLiteral("地形データ（generated-takao-fuji.tif）(&T)…")},
        {"tiles", {}, QStringLiteral("地形データ（tiles）(&T)…")},
        {"notes.txt", refused, QStringLiteral("地形データ（tiles）(&T)…")},
        {"empty", refused, QStringLiteral("地形データ（tiles）(&T)…")},
        {"missing.hgt", QStringLiteral("指定されたファイルが見つかりません"),
         QStringLiteral("地形データ（tiles）(&T)…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TerrainChoiceMessages said = chooseTerrain(QString::fromUtf8(c.name));
        EXPECT_EQ(said.inDialog.text, c.refusal);
        EXPECT_FALSE(said.after.shown) << said.after.text.toStdString();
        EXPECT_EQ(itemText(), c.item);
        EXPECT_TRUE(focusBackIn("Text1"));
    }
    // An empty argument changes nothing and just reads the field, so this sees the 12 typed before
    // the six choices.
    EXPECT_EQ(options(QString()), QStringLiteral("12")) << "unlike the data file's open, the options stay";
}

TEST_F(TerrainWindowTest, LongTerrainWorkShowsItsProgressAndCancellingLeavesTheWindowAsAfterARefusedDraw)
{
    writeFineModel();
    drawSample(takao);
    // Taken before the model is chosen, so it has no terrain lines. A cancelled draw must leave
    // exactly this image.
    const QImage drawn = picture();
    ASSERT_FALSE(chooseTerrain(QStringLiteral("fine.vrt")).after.shown);

    // However fast the terrain is read, its work shows the dialog at once: the
    // read's own dialog, which comes first, is let run.
    SetLongTaskThreshold(0);
    QString title, label, unexpected;
    // Held in a std::function so that it can name itself: a lambda stored in an auto variable
    // cannot refer to that variable in its own initialiser. It captures by reference, so all it
    // writes to has to outlive DrawPanorama.
    std::function<void(QWidget*)> cancelTheTerrain = [&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        ASSERT_NE(progress, nullptr) << "long work shows its progress";
        if (progress->labelText() != QStringLiteral("地形を計算しています")) {
            WhenModalShowsOver(progress, cancelTheTerrain);
            return;
        }
        title = progress->windowTitle();
        label = progress->labelText();
        // A trap set before the cancel: a message that came afterwards would be noted and closed,
        // where it would otherwise block the test with nobody to answer it.
        WhenModalShows([&](QWidget* other) {  // nothing more may come: no message for a cancelled draw
            unexpected = other->windowTitle();
            other->close();
        });
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    };
    WhenModalShows(cancelTheTerrain);
    window->DrawPanorama();
    // Set back before the checks, so the later steps are not held to a threshold of zero.
    SetLongTaskThreshold(500);

    EXPECT_EQ(title, QStringLiteral("描画"));
    EXPECT_EQ(label, QStringLiteral("地形を計算しています"));
    EXPECT_EQ(unexpected, QString());
    EXPECT_TRUE(focusBackIn("Text1"));
    EXPECT_EQ(picture(), drawn) << "the picture stays";
    // The trap for a further message was not used and is still waiting. It has to go before the
    // next answer is registered, or it would take the message that the right-click below is meant
    // to bring.
    CancelPendingAnswers();
    SeenMessage tryAgain;
    AnswerNextMessage(tryAgain);
    // The picture still shows the earlier points, but the cancelled draw has emptied the table a
    // click searches, so clicking gets the request to try again and no point's record.
    clickPicture(Qt::RightButton, 5561, 1392);
    EXPECT_EQ(tryAgain.text, QStringLiteral("もう一度やり直して下さい")) << "the table is empty";
}

TEST_F(TerrainWindowTest, UnreadableModelIsRefusedByNameAndChangesNothing)
{
    // The name has an extension the dialog accepts, so the refusal comes later, when the content
    // is read: the message is expected after the dialog and not in it. A good model is chosen
    // first to show that it stays chosen.
    files.writeBytes(QStringLiteral("broken.tif"), "not a model");
    ASSERT_FALSE(chooseTerrain(model).after.shown);
    const TerrainChoiceMessages said = chooseTerrain(QStringLiteral("broken.tif"));
    ASSERT_TRUE(said.after.shown);
    EXPECT_EQ(said.after.title, QStringLiteral("エラー"));
    EXPECT_TRUE(said.after.text.contains(QStringLiteral("broken.tif"))) << said.after.text.toStdString();
    EXPECT_EQ(itemText(), QStringLiteral("地形データ（generated-takao-fuji.tif）(&T)…"));
}

TEST_F(TerrainWindowTest, ModelDroppedOnTheWindowIsChosenOtherFilesAreNot)
{
    files.writeBytes(QStringLiteral("notes.txt"), "x");
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("empty"))));
    // One file of another type and one folder without a model: both are turned away when the drag
    // enters, so the item still says that there is no model.
    for (const char* other : {"notes.txt", "empty"}) {
        drop(files.path(QString::fromLatin1(other)), false);
        EXPECT_EQ(itemText(), noModelItem) << other;
    }
    drop(files.path(model), true);
    EXPECT_EQ(itemText(), QStringLiteral("地形データ（generated-takao-fuji.tif）(&T)…"));
    EXPECT_TRUE(focusBackIn("Text1"));
    drawSample(takao);
    bool grey = false;
    for (int y = 0; y < picture().height() && !grey; ++y)
        for (int x = 0; x < picture().width() && !grey; ++x)
            grey = IsTerrainInk(picture().pixelColor(x, y));
    EXPECT_TRUE(grey);
}

TEST_F(TerrainWindowTest, RightClickOnATerrainLineShowsTheSampleInTheListsDatum)
{
    drawSample(takao);
    ASSERT_FALSE(chooseTerrain(model).after.shown);
    for (const bool tokyo : {false, true}) {
        SCOPED_TRACE(tokyo);
        // The datum changes how the typed position is read, so the draw that follows moves the
        // eye. The core's lines have to be laid out for the same datum or the vertices picked
        // below would lie elsewhere.
        control<QAction>("MNUKJ")->setChecked(tokyo);
        trigger("MNUDE");
        Draw draw = SampleDraw();
        const std::vector<TerrainPictureLine> lines = coreLines(draw, tokyo);
        // A vertex inside the picture farther from every point than the search radius.
        std::optional<TwipPoint> lonely;
        // The bounds keep the vertex well within the picture, from 500 to 6500 twips across and
        // 500 to 4500 down. A vertex with a point inside the search radius is passed over, because
        // this test wants the terrain's record and not a point's.
        for (const TerrainPictureLine& line : lines)
            for (const TwipPoint& p : line.points) {
                if (lonely || p.x_twips < 500 || p.x_twips > 6500 || p.y_twips < 500 || p.y_twips > 4500)
                    continue;
                if (!FindNearestPoint(draw.points, float(p.x_twips), float(p.y_twips)))
                    lonely = p;
            }
        ASSERT_TRUE(lonely);
        // A mouse click arrives on a whole pixel, so the expected search starts from that pixel
        // turned back into twips, at 15 each: pixel 67 stands for 1005. Searching from the exact
        // vertex could pick a different sample than the window does.
        const float x_twips = float(Pixels(lonely->x_twips) * 15);
        const float y_twips = float(Pixels(lonely->y_twips) * 15);
        const std::optional<TerrainHit> hit = FindNearestTerrain(lines, draw.heights, x_twips, y_twips);
        ASSERT_TRUE(hit);
        LatitudeLongitude onList{hit->vertex.latitude_deg, hit->vertex.longitude_deg};
        // The hit is in JGD2011, while the record has to show coordinates in the datum of the
        // list, so they are converted when the list uses the Tokyo datum.
        if (tokyo)
            onList = *Jgd2011ToTokyo(onList.latitude_deg, onList.longitude_deg);
        // This form is filled but not shown. Comparing its labels with those of the real one
        // checks the window's values without repeating the number formats here.
        Form3 expected(nullptr);
        expected.fill(TerrainPointRecord(*hit, onList.latitude_deg, onList.longitude_deg));

        QStringList shown;
        // Labels are collected only from the expected kind of form, but any modal is closed. A
        // message box would therefore leave the list empty and fail the comparison without hanging
        // the test.
        WhenModalShows([&](QWidget* modal) {
            if (qobject_cast<Form3*>(modal))
                for (const char* label : {"Label2", "Label4", "Label6", "Label8", "Label10", "Label12", "Label14"})
                    shown << Find<QLabel>(modal, label)->text();
            modal->close();
        });
        clickPicture(Qt::RightButton, int(lonely->x_twips), int(lonely->y_twips));
        QStringList wanted;
        for (const char* label : {"Label2", "Label4", "Label6", "Label8", "Label10", "Label12", "Label14"})
            wanted << Find<QLabel>(&expected, label)->text();
        EXPECT_EQ(shown, wanted);
        EXPECT_EQ(shown.value(0), QStringLiteral("地形"));
    }
}

TEST_F(TerrainWindowTest, VerdictsAndTheDataCheckReadTheModel)
{
    // 剣ヶ峰 just clears the model's ground; a point typed 500 m too high, one beyond the model.
    files.writeKzd(
        QStringLiteral("check.kzd"),
        {QStringLiteral("高尾山 35.37310 139.14370 599 X"), QStringLiteral("剣ヶ峰 35.21380 138.43390 3776 &006"),
         QStringLiteral("高すぎ 35.21380 138.43390 4276 &007"), QStringLiteral("遠く 34.00000 136.00000 100 &008")});
    // In the rows above, point 7 repeats the position of point 6 with 4276 for 3776, a height 500
    // m greater, and point 8 lies far to the south-west.
    open(QStringLiteral("check.kzd"));
    trigger("MNUDE");
    const auto occluderOf6 = [](VisibilityWindow* shown) { return CellOfPoint6(shown, 6); };
    VisibilityWindow* visibility = shownAfter<VisibilityWindow>("MNUKV");
    ASSERT_TRUE(visibility);
    // An empty cell is expected, which also proves that the row is there: a missing row would read
    // "(none)".
    EXPECT_EQ(occluderOf6(visibility), QString()) << "without a model no line stands before it";
    // The window stays up: the next draw, over the model, judges it again.
    ASSERT_FALSE(chooseTerrain(model).after.shown);
    // Choosing a model draws nothing, so this draw is what makes the open window judge its points
    // again. The same pointer is read before and after it.
    trigger("MNUDE");
    EXPECT_EQ(occluderOf6(visibility), QStringLiteral("地形"));
    visibility->close();
    ASSERT_TRUE(inWindow<VisibilityWindow>("MNUKV", [&](VisibilityWindow* shown) {
        EXPECT_EQ(occluderOf6(shown), QStringLiteral("地形")) << "opened again over the model";
    }));
    QStringList codes;
    ASSERT_TRUE(inWindow<DataCheckWindow>(
        "MNUKC", [&](DataCheckWindow* shown) { codes = ColumnOf(Find<AnalysisList>(shown, "lstFindings"), 3); }));
    // The test asks only that the two codes are among the findings, so further findings about the
    // same rows do not matter. The whole list is printed when one is absent.
    EXPECT_TRUE(codes.contains(QStringLiteral("KZ140"))) << codes.join(u' ').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("KZ141"))) << codes.join(u' ').toStdString();
}

TEST_F(TerrainWindowTest, PictureMarksAPointTheModelHidesAsTheVisibilityWindowJudgesIt)
{
    ASSERT_NO_FATAL_FAILURE(drawBehindTheMountainOverTheModel());
    const Draw draw = drawOf(behind);
    const std::vector<TerrainPictureLine> lines = coreLines(draw);
    // The same draw is judged twice, with the model's sight lines and with the list's lines alone.
    // The loop below makes sure that the two really differ, Hidden against Uncovered, before any
    // picture is compared.
    const std::vector<PointVisibility> overTheModel = VerdictsOf(draw, defaultMargin_m, coreSights(draw));
    const std::vector<PointVisibility> overTheLines = VerdictsOf(draw, defaultMargin_m);
    ASSERT_EQ(overTheModel.size(), 2U);
    for (size_t i = 0; i < overTheModel.size(); ++i) {
        EXPECT_EQ(overTheModel[i].verdict, Verdict::Hidden) << overTheModel[i].number;
        EXPECT_EQ(overTheLines[i].verdict, Verdict::Uncovered) << "no line stands before it";
    }
    EXPECT_EQ(picture(), VerdictsPainted(draw, lines, overTheModel));
    // Without this the comparison above would prove little: if both sets of verdicts painted
    // alike, a window that ignored the model would pass too.
    EXPECT_NE(picture(), VerdictsPainted(draw, lines, overTheLines)) << "the line behind the mountain is dashed";
    EXPECT_EQ(statusLine(), QString());

    VisibilityWindow* visibility = shownAfter<VisibilityWindow>("MNUKV");
    ASSERT_TRUE(visibility);
    EXPECT_EQ(VerdictWordsOf(visibility), VerdictWordsOf(overTheModel));
    // A margin set there: the picture follows it, still over the model.
    Find<EntryField>(visibility, "txtMargin")->setText(QStringLiteral("2000"));
    // Worked out separately with the margin just typed. The next line checks that 2000 m changes
    // at least one word, so that agreement afterwards shows the window has taken the new margin.
    const std::vector<PointVisibility> atTheMargin = VerdictsOf(draw, 2000, coreSights(draw));
    EXPECT_NE(VerdictWordsOf(atTheMargin), VerdictWordsOf(overTheModel)) << "a margin wide enough to matter";
    EXPECT_EQ(VerdictWordsOf(visibility), VerdictWordsOf(atTheMargin));
    EXPECT_EQ(picture(), VerdictsPainted(draw, lines, atTheMargin));
}

TEST_F(TerrainWindowTest, KeptSightLinesGoWithTheDatumAndTheModel)
{
    ASSERT_NO_FATAL_FAILURE(drawBehindTheMountainOverTheModel());
    const Draw draw = drawOf(behind);
    const std::vector<TerrainPictureLine> lines = coreLines(draw);
    const auto clearanceOf6 = [](VisibilityWindow* shown) { return CellOfPoint6(shown, 7); };
    VisibilityWindow* visibility = shownAfter<VisibilityWindow>("MNUKV");
    ASSERT_TRUE(visibility);
    // The text shown under the first datum is kept. The test changes the datum, expects another
    // value, then changes it back and expects this one again.
    const QString onJgd = clearanceOf6(visibility);

    // Where the datum moves the eye, the ground between moves with it.
    control<QAction>("MNUKJ")->setChecked(true);
    // The window is already open, so this trigger brings it up to date with the new datum; the
    // same pointer is read afterwards.
    trigger("MNUKV");
    EXPECT_NE(clearanceOf6(visibility), onJgd);
    const std::vector<PointVisibility> onTokyo = VerdictsOf(draw, defaultMargin_m, coreSights(draw, model, true));
    // The front verdict is that of point 6, the first row judged. The number is written with one
    // decimal, as the list writes it; a bare text difference would not show that the new value is
    // the right one.
    EXPECT_EQ(clearanceOf6(visibility), QString::number(onTokyo.front().occluder->clearance_m, 'f', 1));
    control<QAction>("MNUKJ")->setChecked(false);
    trigger("MNUKV");
    EXPECT_EQ(clearanceOf6(visibility), onJgd);

    // Over the sea the two points are seen: another model's sight lines, not the kept ones.
    writeModelVrt(QStringLiteral("flat.vrt"), 1, 0, true);
    // The flat model covers the same ground as the real one, so a change in the verdicts comes
    // from the heights alone.
    ASSERT_FALSE(chooseTerrain(QStringLiteral("flat.vrt")).after.shown);
    showVerdictsAgain();
    const std::vector<PointVisibility> overTheSea
        = VerdictsOf(draw, defaultMargin_m, coreSights(draw, QStringLiteral("flat.vrt")));
    EXPECT_EQ(overTheSea.front().verdict, Verdict::Visible);
    // The verdicts come from the flat model, but the terrain lines in the expected picture are
    // those of the first, because nothing has been drawn since the second was chosen.
    EXPECT_EQ(picture(), VerdictsPainted(draw, lines, overTheSea)) << "the model's lines stay until the next draw";
    trigger("MNUKV");
    EXPECT_EQ(VerdictWordsOf(visibility), VerdictWordsOf(overTheSea));

    trigger("MNUKU");
    // With the model gone the verdicts go back to the list's lines alone. The picture keeps its
    // terrain lines here too, which is why the expected image still takes them.
    showVerdictsAgain();
    EXPECT_EQ(picture(), VerdictsPainted(draw, lines, VerdictsOf(draw, defaultMargin_m)));
    EXPECT_EQ(statusLine(), QString());
}

TEST_F(TerrainWindowTest, SightLinesCancelledOrRefusedLeaveThePictureMarksWithoutTheModelAndSaySo)
{
    // Drawn before a model is chosen: the first look over it reads the model, long enough to be cancelled.
    writeFineModel();
    // Moved five degrees west, the model begins at about 133.57 and ends 0.82 degrees further
    // east, so the viewpoint at 139 lies outside it. The file itself opens without complaint; the
    // trouble comes only when sight lines are wanted.
    writeModelVrt(QStringLiteral("elsewhere.vrt"), 1, 5);
    const struct {
        const char* model;
        bool cancel;  ///< the progress, else the model refuses the viewpoint
        QString status;
    } cases[] = {
        {"fine.vrt", true, QStringLiteral("地形の計算を取り消したため、見え方は地形を除いて表示しています")},
        {"elsewhere.vrt", false, QStringLiteral("地形を計算出来なかったため、見え方は地形を除いて表示しています")},
    };
    openBehindTheMountain();
    // Drawn with no model chosen, so the expected picture below has no terrain lines. That one
    // image serves both cases.
    trigger("MNUDE");
    const Draw draw = drawOf(behind);
    const QImage withoutTheModel = VerdictsPainted(draw, {}, VerdictsOf(draw, defaultMargin_m));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_FALSE(chooseTerrain(QString::fromLatin1(c.model)).after.shown);
        SetLongTaskThreshold(0);
        QString progressTitle;
        SeenMessage refusal;
        const auto cancelTheTerrain = [&](QWidget* modal) {
            if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
                progressTitle = progress->windowTitle();
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            }
        };
        // One of two answers is set up, as the case requires: a click on the progress dialog's
        // button, or a reply to the error message.
        if (c.cancel)
            WhenModalShows(cancelTheTerrain);
        else
            AnswerNextMessage(refusal);
        // Checking the item is what starts the work on the sight lines. It returns after the
        // dialog or the message is dealt with, so the checks below can follow directly.
        control<QAction>("MNUGH")->setChecked(true);
        EXPECT_EQ(picture(), withoutTheModel);
        EXPECT_EQ(statusLine(), c.status);
        if (c.cancel) {
            EXPECT_EQ(progressTitle, QStringLiteral("見え方を表示"));
        } else {
            EXPECT_EQ(refusal.title, QStringLiteral("エラー"));
        }
        EXPECT_TRUE(focusBackIn("Text1"));

        // Cancelled there too, the visibility window does not open.
        if (c.cancel) {
            // The handler serves one dialog and has been used, so it is registered again for the
            // visibility window's own attempt.
            WhenModalShows(cancelTheTerrain);
            trigger("MNUKV");
            auto* visibility = window->findChild<VisibilityWindow*>();
            EXPECT_FALSE(visibility && visibility->isVisible()) << "as before: the window waits for its sight lines";
            // Let run, the window opens and the picture shows what it judges.
            VisibilityWindow* shown = shownAfter<VisibilityWindow>("MNUKV");
            // This time nothing is cancelled. The finished sight lines also reach the picture: the
            // note in the status line goes and the marks change without another draw.
            ASSERT_TRUE(shown);
            EXPECT_EQ(statusLine(), QString());
            EXPECT_NE(picture(), withoutTheModel);
            EXPECT_EQ(VerdictWordsOf(shown)[6], VerdictWord(Verdict::Hidden));
            shown->close();
        }
        // Everything the next case depends on is put back: the threshold, unused answers, the
        // check mark, which must be off for checking it to have an effect, and the choice of
        // model.
        SetLongTaskThreshold(500);
        CancelPendingAnswers();
        control<QAction>("MNUGH")->setChecked(false);
        trigger("MNUKU");
    }
}

}  // namespace
