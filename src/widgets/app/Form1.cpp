/*
 * Runs the main window: it takes the viewpoint fields and the chosen data file, draws the panorama
 * into Picture1 and hands the result to the analysis windows. DrawPanorama is the centre: it sets
 * lastDraw_ and the terrain lines, which painting, clicking, judging and exporting read, and a
 * draw that stops leaves lastDraw_ empty. A chosen elevation model is held in terrain_, and its
 * sight lines for one draw are kept in lastTerrainSights_ while draw, model and datum stay the
 * same. Dialogs and analysis windows are made at first use, and most commands end in activated,
 * which brings the focus back.
 */
#include "app/Form1.h"

#include "analysis/AlignmentWindow.h"
#include "analysis/DataCheckWindow.h"
#include "analysis/PhotoOverlayWindow.h"
#include "analysis/VisibilityWindow.h"
#include "command/TerrainModule.h"
#include "convert/DataFileWriting.h"
#include "convert/ImportModule.h"
#include "data/DataFileReader.h"
#include "data/Limits.h"
#include "dialogs/Form3.h"
#include "dialogs/ImportWindow.h"
#include "dialogs/frmFA.h"
#include "dialogs/frmFI.h"
#include "dialogs/frmFK.h"
#include "dialogs/frmFO.h"
#include "dialogs/frmFP.h"
#include "dialogs/frmFT.h"
#include "dialogs/frmFX.h"
#include "export/DrawExport.h"
#include "files/FileChoice.h"
#include "layout/PictureLayout.h"
#include "layout/Twips.h"
#include "lint/DataFileLint.h"
#include "options/Form2.h"
#include "painting/ImageFile.h"
#include "painting/PanoramaPainter.h"
#include "search/PointSearch.h"
#include "search/TerrainSearch.h"
#include "text/AngleText.h"
#include "text/Messages.h"
#include "text/NumberText.h"
#include "text/NumericText.h"
#include "ui/Controls.h"
#include "ui/EntryField.h"
#include "ui/Fonts.h"
#include "ui/LateProgress.h"
#include "ui/MessageBoxes.h"
#include "ui/Palette.h"
#include "ui/PictureBox.h"
#include "ui/WindowFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>

#include <cstdlib>

#include <utility>
#include <variant>

namespace {

// Font sizes of the labels that have their own (points).
constexpr double labelFont_pt = 9.75;
constexpr double titleFont_pt = 13.5;
constexpr double versionFont_pt = 12;

// Runs the terrain's `work` under the late progress dialog: its result, or nothing
// when the user cancelled (said in `cancelledBy`) or it failed, which is then said
// under `title`'s window.
template <typename Result, typename Work>
std::optional<Result> TerrainWork(QWidget* parent, const QString& title, const Work& work, bool* cancelledBy = nullptr)
{
    // The dialog counts in whole steps: a fraction of 0.25 becomes step 250 of 1000.
    constexpr qint64 progressSteps = 1000;
    bool cancelled = false;
    std::variant<Result, Command::Failure> computed = [&] {
        LateProgress progress(parent, title, QStringLiteral("地形を計算しています"));
        return work([&](double fraction) {
            // Returning false asks the work to stop. The answer is remembered, because stopped
            // work comes back as a Failure like any other and only this flag tells the two apart.
            cancelled = !progress.goesOn(qint64(fraction * progressSteps), progressSteps);
            return !cancelled;
        });
    }();  // the progress dialog has gone before any message comes
    if (const auto* failure = std::get_if<Command::Failure>(&computed)) {
        if (!cancelled)
            ShowFailure(parent, failure->message);
        // Written only when there is no result, so the caller must give its flag a starting value.
        if (cancelledBy)
            *cancelledBy = cancelled;
        return std::nullopt;
    }
    return std::move(std::get<Result>(computed));
}

// The window's outer rectangle on the screen.
constexpr OuterRect_twips outerRect{600, 1380, 10860, 6405};
// What the controls need below the menu bar: as wide as the rightmost one
// (the title's first line), and tall enough that the usage hint at the
// bottom shows whole, which makes the window taller than its outer height.
constexpr double clientWidth_twips = 7755 + 2955;
// Label10, the usage hint, ends at 5715 + 510 = 6225, which leaves 75 twips below it.
constexpr double clientHeight_twips = 6300;

// Sunken edges of the four borderless fields: black top and left, white right and bottom.
constexpr EdgeLine fieldEdges[] = {
    {1005, 450, 2430, 450, false},   {2430, 480, 2430, 900, true},   {990, 900, 2445, 900, true},      // Line2-4
    {990, 975, 2430, 975, false},    {2430, 975, 2430, 1395, true},  {990, 1410, 2445, 1410, true},    // Line5-7
    {990, 1500, 2430, 1500, false},  {2430, 1500, 2430, 1920, true}, {990, 1920, 2445, 1920, true},    // Line8-10
    {1005, 2025, 2430, 2025, false}, {2430, 2025, 2430, 2445, true}, {1005, 2460, 2445, 2460, true},   // Line11-13
    {1005, 450, 1005, 915, false},   {1005, 975, 1005, 1425, false}, {1005, 1500, 1005, 1950, false},  // Line14-16
    {1005, 2025, 1005, 2475, false},                                                                   // Line17
};

}  // namespace

Form1::Form1()
{
    setWindowTitle(QStringLiteral("こなゆきや連続データ描画簡易ツール（KZPANO01.EXE）"));
    setFont(GothicFont(labelFont_pt));
    auto* client = new QWidget(this);
    SetBackground(client, windowGrey());
    client->setMinimumSize(TwipSize(clientWidth_twips, clientHeight_twips));
    setCentralWidget(client);
    createControls(client);
    createMenus();
    // Comes after the controls and menus are made, since it connects the buttons, the picture and
    // the actions through the members they fill.
    wireHandlers();
    PlaceWindow(this, outerRect, Border::Sizable);
    // A file dropped anywhere on the window opens it, the fields too: they would take its name as text.
    setAcceptDrops(true);
    for (EntryField* field : {Text1, Text2, Text3, Text4})
        field->setAcceptDrops(false);

    // The load handler.
    state_.zoomCode = zoomCodeFull;
    for (EntryField* field : {Text1, Text2, Text3, Text4})
        field->setText(QString());
}

Form1::~Form1() = default;

// All positions are in twips, and those of controls in a frame count from the frame's corner. The
// fields and buttons are kept in members for the handlers; the captions are only named and left to
// their parents.
void Form1::createControls(QWidget* client)
{
    // The etched separator under the menu bar.
    AddLine(client, 10845, 0, 0, 0, inkBlack());
    AddLine(client, 10845, 15, 0, 15, edgeWhite());

    QLabel* label1 = Named(AddLabel(client, QString::fromUtf16(azimuthCaption), azimuthCaptionLeft_twips,
                                    azimuthCaptionTop_twips, 1335, 240),
                           "Label1");
    label1->setFont(GothicFont(labelFont_pt));
    QLabel* label2 = Named(AddVerticalLabel(client, QString::fromUtf16(apparentHeightCaption), heightCaptionLeft_twips,
                                            heightCaptionTop_twips, heightCaptionWidth_twips, 1515),
                           "Label2");
    label2->setFont(GothicFont(labelFont_pt));

    Picture1 = Named(
        new PictureBox(client, pictureWidth_twips, pictureHeight_twips, pictureBackground(), GothicFont(labelFont_pt)),
        "Picture1");
    Picture1->move(TwipPosition(pictureLeft_twips, pictureTop_twips));

    QGroupBox* frame1
        = Named(AddFrame(client, QStringLiteral("眺望位置"), 7755, 315, 2805, 2745, captionBlue()), "Frame1");
    Text1 = Named(new EntryField(EntryField::Content::Numeric, frame1), "Text1");
    Text2 = Named(new EntryField(EntryField::Content::Numeric, frame1), "Text2");
    Text3 = Named(new EntryField(EntryField::Content::Numeric, frame1), "Text3");
    Text4 = Named(new EntryField(EntryField::Content::AnyText, frame1), "Text4");
    const double fieldTops[] = {495, 1005, 1515, 2040};
    EntryField* fields[] = {Text1, Text2, Text3, Text4};
    // Each field fits inside its lines of fieldEdges: Text1 reaches 1020 + 1410 = 2430 to the
    // right and 495 + 405 = 900 down, where its white edges run. A field moved here needs its
    // edges moved too.
    for (int i = 0; i < 4; ++i) {
        fields[i]->setGeometry(TwipRect(1020, fieldTops[i], 1410, 405));
        fields[i]->setText(QStringLiteral("Text%1").arg(i + 1));  // design texts, emptied on load
        SetTextColour(fields[i], inkBlack());
    }
    // The successors form a ring, Text4 leading back to Text1, while the tab order set below goes
    // on from Text4 to the zoom buttons.
    Text1->setSuccessor(Text2);
    Text2->setSuccessor(Text3);
    Text3->setSuccessor(Text4);
    Text4->setSuccessor(Text1);
    AddEdgeLines(frame1, fieldEdges);
    Named(AddLabel(frame1, QStringLiteral("緯 度"), 300, 540, 645, 330), "Label6");
    Named(AddLabel(frame1, QStringLiteral("経 度"), 300, 1050, 630, 315), "Label7");
    Named(AddLabel(frame1, QStringLiteral("標 高"), 300, 1590, 645, 345), "Label8");
    Named(AddLabel(frame1, QStringLiteral("山 名"), 300, 2100, 615, 300), "Label9");

    QGroupBox* frame2
        = Named(AddFrame(client, QStringLiteral("画像拡大"), 7785, 3255, 2790, 1020, captionBlue()), "Frame2");
    Command5 = Named(AddButton(frame2, QStringLiteral("&R"), 210, 390, 510, 405), "Command5");
    Command6 = Named(AddButton(frame2, QStringLiteral("1"), 870, 390, 495, 405), "Command6");
    Command7 = Named(AddButton(frame2, QStringLiteral("2"), 1515, 375, 480, 405), "Command7");
    Command8 = Named(AddButton(frame2, QStringLiteral("3"), 2130, 375, 450, 405), "Command8");
    for (QPushButton* button : {Command5, Command6, Command7, Command8})
        SetTextColour(button, inkBlack());

    QLabel* label3 = Named(
        AddLabel(client, QStringLiteral("こなゆきや連続データ"), 7755, 4635, 2955, 285, titleGreen()), "Label3");
    label3->setFont(GothicFont(titleFont_pt));
    QLabel* label4
        = Named(AddLabel(client, QStringLiteral("描画簡易ツール"), 8220, 5085, 2115, 300, titleGreen()), "Label4");
    label4->setFont(GothicFont(titleFont_pt));
    QLabel* label5 = Named(
        AddLabel(client, QStringLiteral("KZPANO01.EXE  Ver.1.1"), 7905, 5655, 2595, 270, captionBlue()), "Label5");
    label5->setFont(GothicFont(versionFont_pt));
    QLabel* label10 = Named(AddLabel(client,
                                     QStringLiteral("線画像の入力データに対応するポイント付近をマウスで右クリックすると"
                                                    "眺望位置からの距離などの計算結果が表示されます"),
                                     1035, 5715, 5850, 510),
                            "Label10");
    label10->setFont(GothicFont(labelFont_pt));

    // Tab order follows the tab index; labels and frames take no focus.
    Picture1->setFocusPolicy(Qt::NoFocus);
    QWidget* order[] = {Text1, Text2, Text3, Text4, Command5, Command6, Command7, Command8};
    // setTabOrder links one pair at a time, so the loop starts at the second control and chains
    // each to the one before it.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Form1::createMenus()
{
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* added = menuBar()->addMenu(caption);
        added->setObjectName(QString::fromLatin1(name));
        return added;
    };
    auto item
        = [](QMenu* into, const char* name, const QString& caption) { return Named(into->addAction(caption), name); };
    QMenu* mnuF = menu("MNUF", QStringLiteral("ファイル(&F)"));
    MNUFO = item(mnuF, "MNUFO", QStringLiteral("データファイルのオープン(&O)"));
    MNUFI = item(mnuF, "MNUFI", QStringLiteral("取り込み(&I)…"));
    MNUFC = item(mnuF, "MNUFC", QStringLiteral("簡易ツールの終了(&C)"));
    QMenu* mnuD = menu("MNUD", QStringLiteral("描画(&D)"));
    MNUDE = item(mnuD, "MNUDE", QStringLiteral("描画実行(&E)"));
    QMenu* mnuG = menu("MNUG", QStringLiteral("画像(&G)"));
    MNUFA = item(mnuG, "MNUFA", QStringLiteral("画像保存(&S)"));
    MNUFX = item(mnuG, "MNUFX", QStringLiteral("画像クリア(&X)"));
    // The only items with a check mark: what the picture adds to the lines, off at start.
    MNUGN = item(mnuG, "MNUGN", QStringLiteral("山名を表示(&N)"));
    MNUGH = item(mnuG, "MNUGH", QStringLiteral("見え方を表示(&H)"));
    for (QAction* check : {MNUGN, MNUGH})
        check->setCheckable(true);
    QMenu* mnuA = menu("MNUA", QStringLiteral("オープション(&P)"));
    MNUAA = item(mnuA, "MNUAA", QStringLiteral("設定（&M)"));
    // The analyses: "K" for 解析, as "A" names the options.
    QMenu* mnuK = menu("MNUK", QStringLiteral("解析(&A)"));
    MNUKV = item(mnuK, "MNUKV", QStringLiteral("見え方の判定(&V)"));
    MNUKS = item(mnuK, "MNUKS", QStringLiteral("太陽・月の重なり(&S)"));
    MNUKC = item(mnuK, "MNUKC", QStringLiteral("データの点検(&C)"));
    MNUKX = item(mnuK, "MNUKX", QStringLiteral("書き出し(&X)"));
    MNUKP = item(mnuK, "MNUKP", QStringLiteral("写真と重ねる(&P)…"));
    mnuK->addSeparator();
    // Has no caption yet: showTerrainChoice writes it, with the model's name once there is one.
    MNUKT = item(mnuK, "MNUKT", QString());
    MNUKU = item(mnuK, "MNUKU", QStringLiteral("地形データを外す(&U)"));
    MNUKJ = item(mnuK, "MNUKJ", QStringLiteral("旧日本測地系の座標(&J)"));
    // The check mark is read whenever the model is aimed or used for the data check, and not
    // stored at the time the model is opened.
    MNUKJ->setCheckable(true);
    // Must follow the creation of MNUKT and MNUKU, as it sets the caption of one and enables or
    // disables the other.
    showTerrainChoice();
}

void Form1::wireHandlers()
{
    connect(MNUFO, &QAction::triggered, this, &Form1::OpenDataFile);
    connect(MNUFI, &QAction::triggered, this, &Form1::ImportPoints);
    connect(MNUFC, &QAction::triggered, this, &Form1::ExitProgram);
    connect(MNUFA, &QAction::triggered, this, &Form1::SaveImage);
    connect(MNUDE, &QAction::triggered, this, &Form1::DrawPanorama);
    connect(MNUFX, &QAction::triggered, this, &Form1::ClearPicture);
    // Both note items lead to one handler, which reads the two check marks itself when it paints.
    connect(MNUGN, &QAction::toggled, this, &Form1::ShowNotes);
    connect(MNUGH, &QAction::toggled, this, &Form1::ShowNotes);
    connect(MNUAA, &QAction::triggered, this, &Form1::ShowOptions);
    connect(MNUKV, &QAction::triggered, this, &Form1::JudgeVisibility);
    connect(MNUKS, &QAction::triggered, this, &Form1::FindSunAndMoon);
    connect(MNUKC, &QAction::triggered, this, &Form1::CheckDataFile);
    connect(MNUKX, &QAction::triggered, this, &Form1::ExportDrawing);
    connect(MNUKT, &QAction::triggered, this, &Form1::ChooseTerrain);
    connect(MNUKU, &QAction::triggered, this, &Form1::DropTerrain);
    // Sight lines computed for the other datum no longer hold. They are only dropped here; the
    // next use that needs them computes them.
    connect(MNUKJ, &QAction::toggled, this, &Form1::dropTerrainSights);
    connect(MNUKP, &QAction::triggered, this, &Form1::OverlayPhoto);
    // Each zoom button hands the focus to the next, from full size to 1, 2, 3 and back to full, so
    // the keyboard can step through the zooms by pressing again and again.
    connect(Command5, &QPushButton::clicked, this, [this] { zoom(zoomCodeFull, Command6); });
    connect(Command6, &QPushButton::clicked, this, [this] { zoom(zoomCodeOne, Command7); });
    connect(Command7, &QPushButton::clicked, this, [this] { zoom(zoomCodeTwo, Command8); });
    connect(Command8, &QPushButton::clicked, this, [this] { zoom(zoomCodeThree, Command5); });
    connect(Picture1, &PictureBox::mouseDown, this, &Form1::inspect);
}

// Made when first asked for and then kept, with this window as its parent. A draw asks for it too,
// so the option texts can be read though the user has never opened the options. The accessors
// below work the same way.
Form2& Form1::form2()
{
    if (!form2_)
        form2_ = new Form2(this);
    return *form2_;
}

frmFO& Form1::openDialog()
{
    if (!openDialog_) {
        openDialog_ = new frmFO(this);
        // Connected inside the creation, so that one OK restores the options once however often
        // the dialog is opened.
        connect(openDialog_, &FileDialog::okPressed, this, [this] { form2().restoreDefaults(); });
    }
    return *openDialog_;
}

frmFA& Form1::saveDialog()
{
    if (!saveDialog_)
        saveDialog_ = new frmFA(this);
    return *saveDialog_;
}

frmFX& Form1::exportDialog()
{
    if (!exportDialog_)
        exportDialog_ = new frmFX(this);
    return *exportDialog_;
}

frmFP& Form1::photoDialog()
{
    if (!photoDialog_)
        photoDialog_ = new frmFP(this);
    return *photoDialog_;
}

frmFI& Form1::importDialog()
{
    if (!importDialog_)
        importDialog_ = new frmFI(this);
    return *importDialog_;
}

frmFK& Form1::dataFileSaveDialog()
{
    if (!dataFileSaveDialog_)
        dataFileSaveDialog_ = new frmFK(this);
    return *dataFileSaveDialog_;
}

frmFT& Form1::terrainDialog()
{
    // Unlike the data file's, its OK leaves the options as they are.
    if (!terrainDialog_)
        terrainDialog_ = new frmFT(this);
    return *terrainDialog_;
}

void Form1::OpenDataFile()
{
    state_.zoomCode = zoomCodeFull;  // also when the dialog is then cancelled
    // A cancelled dialog leaves no data file chosen, but its path stays.
    const std::optional<QString> chosen = openDialog().showModal();
    // Asked before the state is touched, as an unexpected error in the dialog also returns no path
    // and would pass for a cancel.
    if (openDialog().failedUnexpectedly())
        return endOnUnexpectedError();
    // After a cancel the next draw is refused for want of a data file, while the picture and the
    // last draw stay usable.
    state_.dataFileOpened = chosen.has_value();
    if (chosen)
        takeDataFile(*chosen);
    activated();
}

// For a path that did not come from the dialog's own list. If it is not taken, the file opened
// before stays open, unlike after a cancelled dialog; the zoom goes back to full size either way.
void Form1::openFromOutside(const QString& path)
{
    state_.zoomCode = zoomCodeFull;
    if (const std::optional<QString> taken = openDialog().takeGiven(path, this))
        takeDataFile(*taken);
    activated();
}

// Makes the file the current one and fills the viewpoint fields; nothing is drawn yet. The state
// is set before the scan, so a file that fails to read still counts as chosen, and the next draw
// tries it again.
void Form1::takeDataFile(const QString& path)
{
    state_.dataFileOpened = true;
    state_.dataFilePath = path;
    // Every viewpoint line sets the four fields in turn, so the last one read decides them.
    const ViewpointScan scan = ScanViewpointLines(state_.dataFilePath);
    // Without a viewpoint line the fields keep what they held.
    if (scan.lastViewpoint) {
        Text1->setText(scan.lastViewpoint->latitude);
        Text2->setText(scan.lastViewpoint->longitude);
        Text3->setText(scan.lastViewpoint->elevation);
        Text4->setText(scan.lastViewpoint->name);
    }
    if (scan.status != ViewpointScan::Status::Read)
        ShowFailure(this, Messages::dataFileNotOpened());
}

// Turns a source of points into a data file and opens it. The whole file is built in memory first,
// and nothing is written until the save dialog has given a path. Each way out, cancelled or
// failed, passes through activated.
void Form1::ImportPoints()
{
    const std::optional<QString> source = importDialog().showModal();
    if (!source) {
        activated();
        return;
    }
    const auto read = ReadSourcePointsOnDemand(*source);
    if (const auto* failure = std::get_if<ConvertFailure>(&read)) {
        ShowFailure(this, failure->message);
        activated();
        return;
    }
    const std::vector<SourcePoint>& points = std::get<std::vector<SourcePoint>>(read);

    // The viewpoint of the fields, as a draw would read it, when the data file can hold it.
    DataFileRequest request;
    // All three texts must be numbers, otherwise the request goes on without a viewpoint. The name
    // in Text4 may be empty.
    if (IsNumericText(Text1->text()) && IsNumericText(Text2->text()) && IsNumericText(Text3->text())) {
        const ViewpointDegrees degrees = ViewpointToDegrees(Text1->text(), Text2->text());
        const double elevation_m = LeadingNumber(Text3->text());
        // Degrees below 0 or above the limits cannot be written, so such a viewpoint is left out
        // and not clipped to the range.
        if (degrees.latitude_deg >= 0 && degrees.latitude_deg <= largestLatitude_deg && degrees.longitude_deg >= 0
            && degrees.longitude_deg <= largestLongitude_deg && IsWithin(elevation_m, largestElevation_m))
            request.viewpoint
                = ConvertViewpoint{degrees.latitude_deg, degrees.longitude_deg, elevation_m, Text4->text().trimmed()};
    }
    // The last argument tells the window whether there is a viewpoint to work with.
    ImportWindow window(this, QFileInfo(*source).fileName(), qsizetype(points.size()), request.viewpoint.has_value());
    const std::optional<ImportWindow::Choice> choice = window.ask();
    if (!choice) {
        activated();
        return;
    }
    request.firstNumber = choice->firstNumber;
    request.within_km = choice->within_km;
    request.sourceName = QFileInfo(*source).fileName();
    request.date = QDate::currentDate();
    const auto written = WriteDataFileText(points, request);
    if (const auto* failure = std::get_if<ConvertFailure>(&written)) {
        ShowFailure(this, failure->message);
        activated();
        return;
    }
    const DataFileOutput& output = std::get<DataFileOutput>(written);
    // A cancel here writes nothing and leaves the data file opened before as the current one.
    if (const std::optional<QString> target = dataFileSaveDialog().showModal()) {
        // The call returns the failure, if there is one, so this branch is the one where the write
        // went wrong.
        if (WriteExportFile(*target, output.bytes)) {
            ShowFailure(this, QStringLiteral("データファイルを保存出来ませんでした"));
        } else {
            // The notes describe the file's contents, so they wait until it has been written.
            if (!output.notes.isEmpty())
                ShowPlain(this, QStringLiteral("取り込み"), output.notes.join(u'\n'));
            // As the open dialog's OK: the options back to their defaults, the picture at its full size.
            form2().restoreDefaults();
            state_.zoomCode = zoomCodeFull;
            takeDataFile(*target);
        }
    }
    activated();
}

void Form1::SaveImage()
{
    const std::optional<QString> chosen = saveDialog().showModal();
    if (saveDialog().failedUnexpectedly())
        return endOnUnexpectedError();
    state_.savePathChosen = chosen.has_value();
    if (chosen) {
        state_.imageSavePath = *chosen;
        // Takes the picture as it stands; no draw is made for the file.
        if (!WriteBitmap(Picture1->image(), state_.imageSavePath))
            ShowFailure(this, Messages::imageNotSaved());
    }
    activated();
}

// Starts by emptying all that belongs to the last draw, then draws, lays out the terrain lines,
// and only then sets lastDraw_. Any stop on the way therefore leaves no draw, and the open
// analysis windows are told so.
void Form1::DrawPanorama()
{
    lastDraw_.reset();  // whatever stops this draw, no point of the last one is left to find
    lastTerrainLines_.clear();
    dropTerrainSights();
    if (refusedWithoutDataFile()) {
        // The refusal has already shown its message and given the focus back; what remains is to
        // tell the open windows that there is no draw.
        showDrawInAnalyses();
        return;
    }
    // The fields go in as raw texts. Unsuitable ones come back as a DrawStatus, so there is no
    // check of them here.
    const DrawInputs inputs{Text1->text(), Text2->text(), Text3->text(), form2().treeHeightText(),
                            form2().refractionDivisorText()};
    std::variant<Draw, DrawStatus> drawn = [&] {
        LateProgress progress(this, QStringLiteral("描画"), QStringLiteral("データファイルを読み込んでいます"));
        return DrawDataFile(
            state_.dataFilePath, inputs, state_.zoomCode,
            [&progress](qint64 read_bytes, qint64 total_bytes) { return progress.goesOn(read_bytes, total_bytes); });
    }();  // the progress dialog has gone before any message comes
    if (Draw* draw = std::get_if<Draw>(&drawn)) {
        std::vector<TerrainPictureLine> terrainLines;
        // The terrain lines are laid out before the draw is published, so cancelling them stops
        // the whole draw and no picture without terrain is painted in its place.
        if (terrain_) {
            std::optional<std::vector<TerrainPictureLine>> laid = terrainLinesOf(*draw);
            if (!laid) {  // as after a refused draw
                showDrawInAnalyses();
                activated();
                return;
            }
            terrainLines = std::move(*laid);
        }
        if (draw->referenceDistance_km)
            form2().setReferenceDistanceText(PatternForm(*draw->referenceDistance_km, u"###.#"));
        // The last change to the draw: from here on it is shared with the analysis windows, which
        // must not see it alter.
        draw->viewpointName = Text4->text().trimmed();
        lastDraw_ = std::make_shared<Draw>(std::move(*draw));
        lastTerrainLines_ = std::move(terrainLines);
        // Kept with the lines, because the check mark may change before one of them is clicked,
        // and the click must name coordinates in the datum of the draw.
        lastTerrainTokyo_ = MNUKJ->isChecked();
        // The kept sight lines were dropped above, so they are still computed once if verdicts are
        // shown. With false, a cancel stands, and showDrawInAnalyses does not start the same work
        // again.
        paintLastDraw(false);
    } else if (const std::optional<DrawStatusMessage> message = MessageOf(std::get<DrawStatus>(drawn))) {
        // A status for which MessageOf has no text ends the draw silently.
        if (message->refusedInput)
            ShowRefusal(this, message->text);
        else
            ShowFailure(this, message->text);
    }
    showDrawInAnalyses();
    activated();
}

// Needs a chosen model. It sets the datum and aims the model at the viewpoint of `draw`; callers
// copy terrain_->eye only after it has returned true. A failure has been shown already when it
// returns false.
bool Form1::aimTerrain(const Draw& draw)
{
    terrain_->options.tokyoDatum = MNUKJ->isChecked();
    if (const std::optional<Command::Failure> failure = AimTerrainOnDemand(*terrain_, draw)) {
        ShowFailure(this, failure->message);
        return false;
    }
    return true;
}

// Gives nothing when the aiming or the panorama failed or was cancelled. A failure has been said
// by then, so the caller only has to stop.
std::optional<std::vector<TerrainPictureLine>> Form1::terrainLinesOf(const Draw& draw)
{
    if (!aimTerrain(draw))
        return std::nullopt;
    // One ray per pixel column of the picture as this zoom shows it.
    TerrainView view = terrain_->eye;
    const PictureAzimuths columns = PictureColumnsOf(draw.picture.view);
    // Narrows the copied view to the columns of the picture; the model's own eye stays as it was
    // aimed.
    view.fromAzimuth_deg = columns.from_deg;
    view.span_deg = columns.span_deg;
    view.step_deg = columns.step_deg;
    const std::optional<TerrainPanorama> panorama
        = TerrainWork<TerrainPanorama>(this, QStringLiteral("描画"), [&](const TerrainProgress& progress) {
              return TerrainPanoramaOnDemand(*terrain_, view, progress);
          });
    if (!panorama)
        return std::nullopt;
    return LayOutTerrain(draw, *panorama);
}

// Passes on lastDraw_ even when it is empty, so that open windows drop the old results. Hidden
// visibility and alignment windows are skipped, since their commands hand them the draw when they
// bring them up.
void Form1::showDrawInAnalyses()
{
    if (visibilityWindow_ && visibilityWindow_->isVisible()) {
        // Over the chosen model too, unless its sight lines were cancelled or refused.
        const TerrainSights* sights
            = terrain_ && lastDraw_ ? terrainSightsOfLastDraw(QStringLiteral("見え方の判定"), false) : nullptr;
        // Without sight lines the window judges from the data file's points alone.
        visibilityWindow_->showDraw(lastDraw_, sights ? *sights : TerrainSights());
    }
    if (alignmentWindow_ && alignmentWindow_->isVisible())
        alignmentWindow_->showDraw(lastDraw_);
    // The file may have been edited for this draw: the check reads it again.
    if (dataCheckWindow_ && dataCheckWindow_->isVisible() && state_.dataFileOpened)
        (void)checkIntoWindow();
    // Told even while hidden, because OverlayPhoto only brings an existing window up and gives it
    // no draw.
    if (photoOverlayWindow_)
        photoOverlayWindow_->showDraw(lastDraw_);
}

void Form1::zoom(int16_t zoomCode, QPushButton* nextButton)
{
    state_.zoomCode = zoomCode;
    DrawPanorama();
    // Must come after the draw, whose activated call puts the focus in Text1.
    nextButton->setFocus(Qt::OtherFocusReason);
}

// Clears the picture but keeps lastDraw_, so a right click, the analyses and the export still work
// from it. The flag keeps ShowNotes from painting it back.
void Form1::ClearPicture()
{
    Picture1->clear();
    pictureShowsDraw_ = false;
    pictureVerdictsWithoutTerrain_ = false;
    showStatus(QString());
}

void Form1::ShowNotes()
{
    // A cleared picture stays clear: the items take effect with the next draw.
    if (!lastDraw_ || !pictureShowsDraw_)
        return;
    // The user has just asked for the notes, so sight lines cancelled earlier are computed again
    // where verdicts need them.
    paintLastDraw(true);
    if (!isActiveWindow())
        activated();  // the terrain's progress or its message took the window's place
}

// Needs lastDraw_. `askTerrainAgain` decides whether a cancelled or failed terrain computation is
// tried once more or taken as it stands, in which case the verdicts leave the terrain out and the
// status line says why.
void Form1::paintLastDraw(bool askTerrainAgain)
{
    const NoteChoice choice{MNUGN->isChecked(), MNUGH->isChecked()};
    std::vector<PointVisibility> verdicts;
    QString status;
    if (choice.verdicts) {
        // The verdicts of 見え方の判定: over the model while there is one.
        const TerrainSights* sights
            = terrain_ ? terrainSightsOfLastDraw(QStringLiteral("見え方を表示"), askTerrainAgain) : nullptr;
        if (terrain_ && !sights)
            status = lastTerrainSights_ && lastTerrainSights_->cancelled
                ? QStringLiteral("地形の計算を取り消したため、見え方は地形を除いて表示しています")
                : QStringLiteral("地形を計算出来なかったため、見え方は地形を除いて表示しています");
        // The kept sight lines as they are: the conditional with an empty list would copy them.
        verdicts = sights ? VerdictsOf(*lastDraw_, visibilityMargin_m_, *sights)
                          : VerdictsOf(*lastDraw_, visibilityMargin_m_);
    }
    // The verdicts stay empty unless MNUGH is checked, so no sight lines are computed for a
    // picture that does not show them.
    PaintDraw(Picture1->canvas(), *lastDraw_, lastTerrainLines_, choice, verdicts);
    pictureShowsDraw_ = true;
    // The status has a text only when the verdicts had to do without the model. JudgeVisibility
    // reads this flag to paint again once it has the sight lines.
    pictureVerdictsWithoutTerrain_ = !status.isEmpty();
    showStatus(status);
}

void Form1::showStatus(const QString& text)
{
    if (!lblStatus) {
        // QMainWindow creates its status bar when statusBar() is first called, so this return has
        // to come before any such call.
        if (text.isEmpty())
            return;  // the window keeps its own look until there is something to say
        lblStatus = Named(new QLabel(statusBar()), "lblStatus");
        statusBar()->addWidget(lblStatus, 1);
    }
    lblStatus->setText(text);
    statusBar()->setVisible(!text.isEmpty());
}

void Form1::ShowOptions()
{
    // The picture is not drawn again: the option texts are read by the next draw or data check.
    form2().showModal();
    activated();
}

// A right click opens the results for the nearest point or terrain line of the last draw. The
// coordinates are twips of the picture, the unit in which both searches work.
void Form1::inspect(Qt::MouseButton button, Qt::KeyboardModifiers /*modifiers*/, float x_twips, float y_twips)
{
    if (button != Qt::RightButton)
        return;
    const std::optional<int> found = lastDraw_ ? FindNearestPoint(lastDraw_->points, x_twips, y_twips) : std::nullopt;
    // A terrain line strictly nearer than every point is what the click meant.
    const std::optional<TerrainHit> ground
        = lastDraw_ ? FindNearestTerrain(lastTerrainLines_, lastDraw_->heights, x_twips, y_twips) : std::nullopt;
    // At equal distance the point wins: with a point 40 twips away, a terrain line at 40 is passed
    // over and one at 39 is taken.
    if (ground && (!found || ground->distance_twips < double(lastDraw_->points[*found].clickDistance))) {
        // Starts with the model's own coordinates, and these stay if the conversion to the old
        // datum gives nothing.
        LatitudeLongitude onList{ground->vertex.latitude_deg, ground->vertex.longitude_deg};
        if (lastTerrainTokyo_)
            if (const std::optional<LatitudeLongitude> moved
                = Jgd2011ToTokyoOnDemand(onList.latitude_deg, onList.longitude_deg))
                onList = *moved;
        {
            // The inner block destroys the results window before activated takes the activation
            // back.
            Form3 results(this);
            results.fill(TerrainPointRecord(*ground, onList.latitude_deg, onList.longitude_deg));
            results.exec();
        }
        activated();
        return;
    }
    // Without a draw both searches are skipped, so such a click ends here as well.
    if (!found) {
        ShowRefusal(this, Messages::tryAgain());
        activateWindow();  // a message box is no window of the program's: the focus stays where it was
        return;
    }
    {
        Form3 results(this);
        results.fill(lastDraw_->points[*found]);
        results.exec();
    }
    activated();
}

void Form1::ExitProgram() { close(); }

// True means the command is over: the message has been shown and the focus given back, so the
// caller just returns.
bool Form1::refusedWithoutDataFile()
{
    if (state_.dataFileOpened)
        return false;
    ShowRefusal(this, Messages::noDataFile());
    activated();
    return true;
}

bool Form1::refusedWithoutDraw()
{
    // The draw is asked for first, so the analyses go on working after an open dialog was
    // cancelled, when no data file counts as chosen.
    if (lastDraw_)
        return false;
    // As the draw itself refuses without data: the analyses read what it drew.
    if (refusedWithoutDataFile())
        return true;
    ShowRefusal(this, Messages::notDrawnYet());
    activated();
    return true;
}

// show() alone does nothing for a window already open behind others, so it is raised and activated
// too.
void Form1::bringUp(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Gets the sight lines before the window is touched: if they are cancelled or fail, the window
// stays as it was.
void Form1::JudgeVisibility()
{
    if (refusedWithoutDraw())
        return;
    TerrainSights sights;
    if (terrain_) {
        const TerrainSights* computed = terrainSightsOfLastDraw(QStringLiteral("見え方の判定"), true);
        if (!computed) {
            activated();
            return;
        }
        // A copy for the window to keep; the kept lines remain for painting and export. Without a
        // model `sights` stays empty.
        sights = *computed;
        // The picture fell back without them: now it can show what the window shows.
        if (pictureVerdictsWithoutTerrain_)
            paintLastDraw(false);
    }
    if (!visibilityWindow_) {
        visibilityWindow_ = new VisibilityWindow(this, visibilityMargin_m_);
        // Connected once, as the window is kept when closed and shown again by the next call.
        connect(visibilityWindow_, &QDialog::finished, this, &Form1::activated);
        connect(visibilityWindow_, &VisibilityWindow::pointChosen, this, &Form1::markPoint);
        connect(visibilityWindow_, &VisibilityWindow::marginChanged, this, [this](double margin_m) {
            // This window holds the margin for all its uses: the verdicts in the picture and the
            // export read it too.
            visibilityMargin_m_ = margin_m;
            // The verdicts shown are those of the margin last set; a margin typed is no
            // reason to ask again for sight lines the user cancelled.
            if (MNUGH->isChecked() && lastDraw_ && pictureShowsDraw_)
                paintLastDraw(false);
        });
    }
    // Given the draw before it is shown. While hidden it marks no point; its showEvent does that.
    visibilityWindow_->showDraw(lastDraw_, std::move(sights));
    bringUp(visibilityWindow_);
}

// `number` indexes the table of the last draw, and the guard covers a row that outlived its draw
// or whose point is empty.
void Form1::markPoint(int number)
{
    if (!lastDraw_ || lastDraw_->points[number].isEmpty())
        return;
    // Where the draw put the point, also one it drew no line to, held to the range the table stores.
    const PointRecord& point = lastDraw_->points[number];
    const TwipPoint at = PlotPosition(lastDraw_->picture.view, point.azimuth, point.apparentHeight);
    const QPointF marker(StoredTwips(at.x_twips), StoredTwips(at.y_twips));
    Picture1->setMarker(marker);
    // The marker is set even when it falls outside the picture, and the window then says why none
    // is to be seen. The text stays, because the window puts its summary back before it announces
    // the point.
    if (!QRectF(0, 0, pictureWidth_twips, pictureHeight_twips).contains(marker) && visibilityWindow_)
        visibilityWindow_->sayOutsidePicture(number);
}

void Form1::FindSunAndMoon()
{
    if (refusedWithoutDraw())
        return;
    if (!alignmentWindow_) {
        alignmentWindow_ = new AlignmentWindow(this);
        connect(alignmentWindow_, &QDialog::finished, this, &Form1::activated);
    }
    // Handed over at each call, because a hidden window is not told of new draws.
    alignmentWindow_->showDraw(lastDraw_);
    bringUp(alignmentWindow_);
}

// Needs a data file but no draw, so a file that does not draw can be checked too.
void Form1::CheckDataFile()
{
    if (refusedWithoutDataFile())
        return;
    if (!dataCheckWindow_) {
        dataCheckWindow_ = new DataCheckWindow(this);
        connect(dataCheckWindow_, &QDialog::finished, this, &Form1::activated);
    }
    // The window must exist by now, as checkIntoWindow fills it. After a cancel or a failure it is
    // not brought up, and an earlier result in it stays.
    if (checkIntoWindow())
        bringUp(dataCheckWindow_);
    else
        activated();
}

bool Form1::checkIntoWindow()
{
    // The viewpoint and the options the next draw would take; the file's own viewpoint while the fields lack one.
    LintInputs inputs{std::nullopt, form2().treeHeightText(), form2().refractionDivisorText()};
    // All three fields must be numbers; one that is not leaves the viewpoint unset.
    if (IsNumericText(Text1->text()) && IsNumericText(Text2->text()) && IsNumericText(Text3->text()))
        inputs.viewpoint = std::array<QString, 3>{Text1->text(), Text2->text(), Text3->text()};
    LintPointCheck terrainCheck;
    if (terrain_) {
        // No aiming is done for this check, so the datum has to be brought up to date here.
        terrain_->options.tokyoDatum = MNUKJ->isChecked();
        terrainCheck = TerrainLintCheckOnDemand(*terrain_);
    }
    LintResult result;
    // The work writes `result` by reference and it is read on the next line, so this relies on the
    // call returning only when the work has ended.
    RunInBackground(this, QStringLiteral("データの点検"), QStringLiteral("データファイルを点検しています"),
                    [&](const TaskProgress& progress) {
                        result = LintDataFile(state_.dataFilePath, inputs, progress, DataCheckWindow::listedFindings,
                                              terrainCheck);
                    });
    // The user knows of the cancel, so it is not said; any other status but Read is shown as a
    // failure.
    if (result.status == LineReadStatus::Cancelled)
        return false;
    if (result.status != LineReadStatus::Read) {
        ShowFailure(this, Messages::dataFileNotOpened());
        return false;
    }
    dataCheckWindow_->showResult(state_.dataFilePath, result);
    return true;
}

void Form1::ExportDrawing()
{
    if (refusedWithoutDraw())
        return;
    const std::optional<frmFX::Choice> chosen = exportDialog().chooseExport();
    if (exportDialog().failedUnexpectedly())
        return endOnUnexpectedError();
    if (chosen) {
        const Draw& draw = *lastDraw_;
        ExportSettings settings;
        settings.margin_m = visibilityMargin_m_;  // the verdicts go with the points, as the user judged them
        ExportTerrain terrainExport;
        if (terrain_) {
            std::optional<ExportTerrain> computed = terrainExportOfLastDraw(settings.step_deg);
            if (!computed) {
                activated();
                return;
            }
            terrainExport = std::move(*computed);
            // `settings` holds only a pointer, so terrainExport is declared outside this block to
            // live until the export functions below have run. Without a model the pointer is left
            // as it was.
            settings.terrain = &terrainExport;
        }
        std::optional<ExportWriteFailure> failure;
        QString what;
        switch (chosen->kind) {
        case frmFX::Kind::Svg:
            failure = WriteExportFile(chosen->path, ExportSvg(draw, settings));
            what = QStringLiteral("SVG画像");
            break;
        case frmFX::Kind::Landscape:
            failure = WriteExportFolder(chosen->path, ExportLandscape(draw, settings));
            what = QStringLiteral("Stellarium の風景");
            break;
        case frmFX::Kind::HorizonCsv:
            failure = WriteExportFile(chosen->path, ExportHorizonCsv(draw, settings));
            what = QStringLiteral("地平線の CSV");
            break;
        }
        // An empty `failure` means that the export was written. A folder refused as not the
        // program's own gets a message with its path; other failures name the kind of export.
        if (failure)
            ShowFailure(this,
                        failure->kind == ExportWriteFailure::Kind::NotOwnLandscape
                            ? Messages::notOwnLandscapeFolder(failure->path)
                            : what + QStringLiteral("を保存出来ませんでした"));
    }
    activated();
}

// Needs lastDraw_ and terrain_. Returns a pointer into lastTerrainSights_, good until that is
// reset or replaced, or null when the work was cancelled or failed. With `askAgain` false such an
// outcome is kept as the answer; with true the computation starts afresh.
const TerrainSights* Form1::terrainSightsOfLastDraw(const QString& title, bool askAgain)
{
    const bool tokyo = MNUKJ->isChecked();
    // A kept entry answers only for the same draw, model and datum. The model is compared by
    // address, and a new one might get the address of the old, which is why the kept lines are
    // dropped when the model changes.
    if (lastTerrainSights_ && lastTerrainSights_->draw == lastDraw_ && lastTerrainSights_->terrain == terrain_.get()
        && lastTerrainSights_->tokyoDatum == tokyo && (lastTerrainSights_->sights || !askAgain))
        return lastTerrainSights_->sights ? &*lastTerrainSights_->sights : nullptr;
    lastTerrainSights_.reset();
    // Held while the progress lets events through: they may take the window's own.
    const std::shared_ptr<const Draw> draw = lastDraw_;
    const std::shared_ptr<Command::Terrain> terrain = terrain_;
    bool cancelled = false;
    std::optional<TerrainSights> sights;
    if (aimTerrain(*draw))
        sights = TerrainWork<TerrainSights>(
            this, title,
            [&](const TerrainProgress& progress) {
                return TerrainSightLinesOnDemand(*terrain, draw->points, draw->heights, progress);
            },
            &cancelled);
    // Stored after a cancel or failure too, with the flag that lets paintLastDraw tell them apart.
    // The key holds the values from the start of the work, so if they changed meanwhile the entry
    // does not match the next call.
    lastTerrainSights_ = TerrainSightsKept{draw, terrain.get(), tokyo, std::move(sights), cancelled};
    return lastTerrainSights_->sights ? &*lastTerrainSights_->sights : nullptr;
}

// Pointers returned by terrainSightsOfLastDraw are no longer valid after this.
void Form1::dropTerrainSights() { lastTerrainSights_.reset(); }

std::optional<ExportTerrain> Form1::terrainExportOfLastDraw(double step_deg)
{
    // As kzpano-export --terrain does: the panorama at the export's step, then the sights for the verdicts.
    const Draw& draw = *lastDraw_;
    if (!aimTerrain(draw))
        return std::nullopt;
    TerrainView view = terrain_->eye;
    // Only the step is changed; the range of azimuths stays as the aiming left it, not cut to the
    // picture's zoom.
    view.step_deg = step_deg;
    std::optional<TerrainPanorama> panorama
        = TerrainWork<TerrainPanorama>(this, QStringLiteral("書き出し"), [&](const TerrainProgress& progress) {
              return TerrainPanoramaOnDemand(*terrain_, view, progress);
          });
    if (!panorama)
        return std::nullopt;
    // Usually kept from an earlier judgement. An export was asked for, so a cancelled computation
    // is tried again, and without sights there is no export at all.
    const TerrainSights* sights = terrainSightsOfLastDraw(QStringLiteral("書き出し"), true);
    if (!sights)
        return std::nullopt;
    return ExportTerrain{std::move(*panorama), *sights};
}

// A cancelled dialog leaves the model chosen before in use.
void Form1::ChooseTerrain()
{
    const std::optional<QString> chosen = terrainDialog().showModal();
    if (terrainDialog().failedUnexpectedly())
        return endOnUnexpectedError();
    if (chosen)
        takeTerrain(*chosen);
    activated();
}

// The picture and lastTerrainLines_ stay, so terrain lines already drawn can still be clicked
// until the next draw.
void Form1::DropTerrain()
{
    dropTerrainSights();
    terrain_.reset();
    terrainPath_.clear();
    showTerrainChoice();
}

// Replaces the model only once the new one has opened; after a failure the old one, its path and
// its sight lines remain. Nothing is drawn, so the terrain appears with the next draw.
void Form1::takeTerrain(const QString& path)
{
    Command::TerrainOptions options;
    options.paths = QStringList{path};
    TerrainOpened opened;
    RunInBackground(this, QStringLiteral("地形データ"), QStringLiteral("地形データを開いています"),
                    [&](const TaskProgress& /*progress*/) { opened = OpenTerrainModelOnDemand(options); });
    if (const auto* failure = std::get_if<Command::Failure>(&opened)) {
        ShowFailure(this, failure->message);
        return;
    }
    dropTerrainSights();
    terrain_ = std::move(std::get<TerrainHandle>(opened));
    terrainPath_ = path;
    showTerrainChoice();
}

void Form1::showTerrainChoice()
{
    // A path ending in a slash has no file name: "/dem/tiles/" is cleaned to "/dem/tiles" first,
    // which gives "tiles".
    QString name = QFileInfo(QDir::cleanPath(terrainPath_)).fileName();
    name.replace(u'&', QStringLiteral("&&"));  // a name's own ampersand is no shortcut
    MNUKT->setText(terrain_ ? QStringLiteral("地形データ（%1）(&T)…").arg(name) : QStringLiteral("地形データ(&T)…"));
    MNUKU->setEnabled(bool(terrain_));
}

void Form1::OverlayPhoto()
{
    // While the window exists it keeps its photo: the command brings it up without asking for
    // another, and needs no draw for that.
    if (photoOverlayWindow_) {
        bringUp(photoOverlayWindow_);
        return;
    }
    if (refusedWithoutDraw())
        return;
    const std::optional<QString> chosen = photoDialog().showModal();
    if (photoDialog().failedUnexpectedly())
        return endOnUnexpectedError();
    if (!chosen) {
        activated();
        return;
    }
    // Read before the window is made, so an unreadable photo leaves no window behind.
    std::optional<Photo> photo = ReadPhotoFile(*chosen);
    if (!photo) {
        ShowFailure(this, Messages::photoNotRead(*chosen));
        activated();
        return;
    }
    photoOverlayWindow_ = new PhotoOverlayWindow(this, lastDraw_, *chosen, std::move(*photo));
    bringUp(photoOverlayWindow_);
}

void Form1::endOnUnexpectedError()
{
    // Shown while the windows still stand. Callers return right after this without calling
    // activated.
    ShowFailure(this, Messages::unexpectedError());
    // From the event loop, once this command has returned: every window goes with it.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(EXIT_FAILURE); }, Qt::QueuedConnection);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Every other window goes with the main one, shown, hidden or never loaded.
    for (QWidget* analysis : std::initializer_list<QWidget*>{visibilityWindow_, alignmentWindow_, dataCheckWindow_,
                                                             photoOverlayWindow_.data()})
        if (analysis)
            analysis->close();
    event->accept();
    // Ends the event loop even if some other window is still open.
    QApplication::quit();
}

void Form1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    activated();
}

namespace {

// The one local file or folder a drag carries.
std::optional<QString> DroppedPath(const QMimeData* data)
{
    // Several items at once, or a link to something that is not a local file, count as no path.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return std::nullopt;
    return data->urls().first().toLocalFile();
}

// The case does not matter, and only the part after the last dot counts: "a.b.KZD" is a data file.
bool IsDataFileName(const QString& path) { return QFileInfo(path).suffix().compare(u"kzd", Qt::CaseInsensitive) == 0; }

}  // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends the drop only after the drag was accepted here, so the test has to let through the
    // same names that dropEvent handles.
    const std::optional<QString> path = DroppedPath(event->mimeData());
    if (path && (IsDataFileName(*path) || IsTerrainChoice(*path)))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    // A data file opens as the open dialog's OK would; an elevation model becomes the terrain.
    const std::optional<QString> path = DroppedPath(event->mimeData());
    if (!path)
        return;
    // A data file's name decides first; only other paths are tried as terrain.
    const bool dataFile = IsDataFileName(*path);
    if (!dataFile && !IsTerrainChoice(*path))
        return;
    // Accepted while the event is still alive. The queued call runs later, so it holds its own
    // copy of the path.
    event->acceptProposedAction();
    // After the drop has ended: the source waits for it, and a message box may come.
    QMetaObject::invokeMethod(
        this,
        [this, dataFile, dropped = *path] {
            if (dataFile) {
                openFromOutside(dropped);
                return;
            }
            // takeTerrain does not bring the focus back itself, whereas openFromOutside does.
            takeTerrain(dropped);
            activated();
        },
        Qt::QueuedConnection);
}

// The common end of the commands: the window is activated and the focus goes to the first field. A
// caller that wants it elsewhere, as zoom does, must set it afterwards.
void Form1::activated()
{
    // Back from one of the program's own windows: not every platform hands the activation back by itself.
    activateWindow();
    Text1->setFocus(Qt::ActiveWindowFocusReason);
}
