#pragma once
// The main window "こなゆきや連続データ描画簡易ツール（KZPANO01.EXE）": the
// viewpoint fields, the picture, the zoom buttons and every command's menu.

#include "data/DrawSettings.h"
#include "draw/Draw.h"
#include "draw/TerrainDraw.h"
#include "export/DrawExport.h"
#include "visibility/Visibility.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

class AlignmentWindow;
class DataCheckWindow;
class EntryField;
class Form2;
class frmFA;
class frmFI;
class frmFK;
class frmFO;
class frmFT;
class frmFP;
class PhotoOverlayWindow;
class frmFX;
class PictureBox;
class QAction;
class QLabel;
class QPushButton;
class VisibilityWindow;
namespace Command {
struct Terrain;
}

/// What the main window remembers between its commands.
struct ProgramState {
    int16_t zoomCode = zoomCodeFull;
    bool dataFileOpened = false;  ///< whether the open dialog's last showing chose a file
    QString dataFilePath;         ///< full path of the chosen data file
    bool savePathChosen = false;  ///< whether the save-as dialog's last showing chose a file
    QString imageSavePath;        ///< full path of the chosen bitmap file
};

class Form1 : public QMainWindow {
    Q_OBJECT

public:
    /// Loads the window: `zoomCode` 10 and four empty viewpoint fields.
    Form1();
    ~Form1() override;

    /// The open and save-as dialogs, created on first use and kept.
    frmFO& openDialog();
    frmFA& saveDialog();
    frmFX& exportDialog();
    /// The import's open dialog and its save-as dialog for the data file it makes.
    frmFI& importDialog();
    frmFK& dataFileSaveDialog();
    /// The terrain's open dialog.
    frmFT& terrainDialog();

    /// "データファイルのオープン(&O)": chooses a data file and takes its viewpoint.
    void OpenDataFile();
    /// "取り込み(&I)…": takes the points of a map file into a new data file, which becomes the chosen one.
    void ImportPoints();
    /// "画像保存(&S)": saves the picture as a bitmap file.
    void SaveImage();
    /// "描画実行(&E)": reads the data file, computes and draws.
    void DrawPanorama();
    /// "画像クリア(&X)": clears the picture; the plot positions stay.
    void ClearPicture();
    /// "山名を表示(&N)" and "見え方を表示(&H)": the picture shown again with or without the names or the verdicts.
    void ShowNotes();
    /// "設定（&M)": shows the options window modally.
    void ShowOptions();
    /// "簡易ツールの終了(&C)": closes the window and ends the program.
    void ExitProgram();
    /// "見え方の判定(&V)": lists whether each point of the last draw can be seen.
    void JudgeVisibility();
    /// "太陽・月の重なり(&S)": finds the sun and the moon on a target point of the last draw.
    void FindSunAndMoon();
    /// "データの点検(&C)": checks the chosen data file.
    void CheckDataFile();
    /// "書き出し(&X)": writes the last draw as SVG, a Stellarium landscape or horizon CSV.
    void ExportDrawing();
    /// "地形データ(&T)…": chooses the elevation model the draws and the analyses use.
    void ChooseTerrain();
    /// "地形データを外す(&U)": draws without a model again.
    void DropTerrain();
    /// "写真と重ねる(&P)…": lays the last draw over a photo, in a window of its own beside this one.
    void OverlayPhoto();
    /// The photo open dialog, created on first use and kept.
    frmFP& photoDialog();

    /// A data file named from outside the window (the program's argument, a drop):
    /// opened as the open dialog's OK opens it, its folder the dialog's.
    void openFromOutside(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls(QWidget* client);
    void createMenus();
    void wireHandlers();
    /// The options window, loaded (not shown) on first use.
    Form2& form2();
    void zoom(int16_t zoomCode, QPushButton* nextButton);
    void inspect(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x_twips, float y_twips);
    /// Marks point `number` of the last draw in the picture.
    void markPoint(int number);
    /// The analyses need a draw: tells the user when there is none.
    bool refusedWithoutDraw();
    /// The data check needs a data file: tells the user when none is chosen.
    bool refusedWithoutDataFile();
    /// Shows an analysis window beside the picture, in front of the others.
    static void bringUp(QWidget* window);
    /// The open analysis windows show the draw just made, or that it stopped.
    void showDrawInAnalyses();
    /// Checks the chosen data file into the data check's window; false when the check did not end.
    [[nodiscard]] bool checkIntoWindow();
    /// The data file at `path` becomes the chosen one, and its viewpoint fills the fields, as an open does.
    void takeDataFile(const QString& path);
    /// Paints the last draw with its terrain and what the picture's check items add; the verdicts over
    /// the terrain, whose sight lines are asked for again after a cancel only when `askTerrainAgain`.
    void paintLastDraw(bool askTerrainAgain);
    /// Says `text` under the window (empty: nothing to say, and no line).
    void showStatus(const QString& text);
    /// Opens the model at `path` (a file or a folder of them) as the chosen terrain;
    /// one that cannot be read is refused with a message and changes nothing.
    void takeTerrain(const QString& path);
    /// The terrain's menu items as the choice stands.
    void showTerrainChoice();
    /// The chosen model aimed at `draw`'s viewpoint with the datum checked; false,
    /// after saying why, when the model does not take the viewpoint.
    bool aimTerrain(const Draw& draw);
    /// The terrain's lines of a draw's picture; nothing when the user cancelled or the model refused.
    std::optional<std::vector<TerrainPictureLine>> terrainLinesOf(const Draw& draw);
    /// The terrain along each point's sight line of the last draw, for the verdicts: computed once for
    /// the draw, the model and the datum, under `title`'s progress. Nothing when the user cancelled or
    /// the model refused; once that happened for this draw, asked again only when `askAgain`.
    const TerrainSights* terrainSightsOfLastDraw(const QString& title, bool askAgain);
    /// The sight lines kept go: their draw, model or datum has changed.
    void dropTerrainSights();
    /// What the chosen model adds to an export of the last draw; nothing when cancelled or refused.
    std::optional<ExportTerrain> terrainExportOfLastDraw(double step_deg);
    /// What the window does whenever it becomes active again after one of its own windows.
    void activated();
    /// A dialog failed in a way nothing recovers from: says so, then ends the program.
    void endOnUnexpectedError();

    ProgramState state_;
    Form2* form2_ = nullptr;  // child windows, kept for the whole run once loaded
    frmFO* openDialog_ = nullptr;
    frmFA* saveDialog_ = nullptr;
    frmFX* exportDialog_ = nullptr;
    frmFI* importDialog_ = nullptr;
    frmFK* dataFileSaveDialog_ = nullptr;
    frmFT* terrainDialog_ = nullptr;

    // The chosen elevation model, kept for the run; none until one is chosen. Opened and
    // freed in the field module (command/TerrainModule.h).
    std::shared_ptr<Command::Terrain> terrain_;
    QString terrainPath_;
    // The terrain's lines of the last draw as drawn, and whether the list was on the Tokyo Datum then.
    std::vector<TerrainPictureLine> lastTerrainLines_;
    bool lastTerrainTokyo_ = false;
    // The terrain's sight lines of the last draw, with the model and the datum they are of; none when
    // the user cancelled them or the model refused them.
    struct TerrainSightsKept {
        std::shared_ptr<const Draw> draw;
        const Command::Terrain* terrain = nullptr;
        bool tokyoDatum = false;
        std::optional<TerrainSights> sights;
        bool cancelled = false;
    };
    std::optional<TerrainSightsKept> lastTerrainSights_;
    frmFP* photoDialog_ = nullptr;
    QPointer<PhotoOverlayWindow> photoOverlayWindow_;  // one at a time, gone once closed

    // The last draw, for the inspection and the analyses; none once a draw
    // stopped early, when no point is left to find. A clear keeps it.
    // Shared with the analysis windows, which may hold a draw while the next one is made; a right-click marks its
    // points as searched.
    std::shared_ptr<Draw> lastDraw_;
    double visibilityMargin_m_ = defaultMargin_m;  // as the user last set it
    bool pictureShowsDraw_ = false;                 // the last draw is what the picture shows: no clear since
    // Its verdicts left the model out: the sight lines were cancelled or refused.
    bool pictureVerdictsWithoutTerrain_ = false;
    // The analysis windows beside the picture, one of each, kept once loaded.
    VisibilityWindow* visibilityWindow_ = nullptr;
    AlignmentWindow* alignmentWindow_ = nullptr;
    DataCheckWindow* dataCheckWindow_ = nullptr;

    // The window's controls, by the names the program knows them by.
    EntryField* Text1 = nullptr;  // viewpoint latitude, DD.MMSSs
    EntryField* Text2 = nullptr;  // viewpoint longitude, DDD.MMSSs
    EntryField* Text3 = nullptr;  // viewpoint elevation (m)
    EntryField* Text4 = nullptr;  // viewpoint name
    PictureBox* Picture1 = nullptr;
    QLabel* lblStatus = nullptr;      // in a status line made when there is first something to say
    QPushButton* Command5 = nullptr;  // "&R": zoom code 10
    QPushButton* Command6 = nullptr;  // "1": zoom code 8
    QPushButton* Command7 = nullptr;  // "2": zoom code 6
    QPushButton* Command8 = nullptr;  // "3": zoom code 5
    QAction* MNUFO = nullptr;
    QAction* MNUFI = nullptr;
    QAction* MNUFC = nullptr;
    QAction* MNUDE = nullptr;
    QAction* MNUFA = nullptr;
    QAction* MNUFX = nullptr;
    QAction* MNUGN = nullptr;  // check items of 画像: the names, the verdicts
    QAction* MNUGH = nullptr;
    QAction* MNUAA = nullptr;
    QAction* MNUKV = nullptr;
    QAction* MNUKS = nullptr;
    QAction* MNUKC = nullptr;
    QAction* MNUKX = nullptr;
    QAction* MNUKP = nullptr;
    QAction* MNUKT = nullptr;  // the elevation model
    QAction* MNUKU = nullptr;  // dropping it
    QAction* MNUKJ = nullptr;  // the list on the Tokyo Datum
};
