/*
 * Lets the user pair points of a draw with places in a photo, solves a camera from the pairs and
 * lays the draw over the photo, which can then be saved as one image. Each change, whether a click
 * in the photo, a removal or a new draw, goes through apply with a candidate list of matches. It
 * solves first and only then replaces the draw, matches, overlay and waiting text together.
 * refresh then rebuilds the list, the marks, the overlay and the status line from those members,
 * so they must agree whenever it runs. save works only while there is an overlay.
 */
#include "analysis/PhotoOverlayWindow.h"

#include "analysis/AnalysisList.h"
#include "analysis/PhotoView.h"
#include "camera/PhotoTagsModule.h"
#include "data/PointNames.h"
#include "dialogs/frmFC.h"
#include "io/FileWrite.h"
#include "overlay/CompositeFile.h"
#include "text/Messages.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/MessageBoxes.h"
#include "ui/Palette.h"
#include "ui/WindowFrame.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double windowFont_pt = 9.75;
constexpr QSize firstSize(1200, 760);
constexpr int pixelDecimals = 1;
constexpr int residualDecimals = 2;
constexpr int angleDecimals = 2;

QString HintText() { return QStringLiteral("一覧で点を選び、写真のその位置をクリックして下さい"); }

// What the user must put right: the matches as given cannot be a camera. The
// rest (one match without a focal length, two ambiguous ones, no fit yet) is
// what further matches may settle.
bool Refuses(const PhotoOverlayFailure& failure)
{
    if (failure.undrawnNumber)
        return true;
    using Kind = CameraSolveFailure::Kind;
    // The switch has no default, so a compiler can warn about a kind not listed here. Such a kind
    // would fall through to false and be treated as waiting for more matches.
    switch (failure.solve.kind) {
    case Kind::OutsideImage:
    case Kind::SamePixel:
    case Kind::SameDirection:
    case Kind::NonPositiveFocalLength:
    case Kind::FieldOfViewTooWide:
    case Kind::DistortionNeedsMoreMatches:
        return true;
    case Kind::NoMatch:
    case Kind::FocalLengthUnknown:
    case Kind::Ambiguous:
    case Kind::NoFit:
        break;
    }
    return false;
}

}  // namespace

PhotoOverlayWindow::PhotoOverlayWindow(QWidget* parent, std::shared_ptr<const Draw> draw, const QString& photoPath,
                                       Photo photo)
    : QMainWindow(parent)
    , draw_(std::move(draw))
    , photoPath_(photoPath)
    , photo_(std::move(photo))
{
    // Closing deletes the window, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("写真と重ねる（%1）").arg(QFileInfo(photoPath_).fileName()));
    setFont(GothicFont(windowFont_pt));
    SetBackground(this, windowGrey());
    const ImageSize size{double(photo_.image.width()), double(photo_.image.height())};
    // Read once from the file's bytes, since it depends on the photo alone, and handed to every
    // solve. It stays empty when no focal length is to be had.
    knownFocal_px_ = FocalLengthInPixels(ReadPhotoTagsOnDemand(photo_.bytes), size);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* columns = new QHBoxLayout(client);
    picPhoto = Named(new PhotoView(client, photo_.image), "picPhoto");
    columns->addWidget(picPhoto, 1);
    auto* side = new QVBoxLayout;
    columns->addLayout(side);
    side->addWidget(
        Named(new QLabel(QStringLiteral("点を選んで写真をクリック（もう一度で移動、Delete で外す）"), client), "Label1"));
    lstPoints = Named(new AnalysisList(client,
                                    {
                                        {QStringLiteral("番号"), 600, Qt::AlignRight},
                                        {QStringLiteral("山名"), 1740, Qt::AlignLeft},
                                        {QStringLiteral("写真の位置"), 1500, Qt::AlignRight},
                                        {QStringLiteral("残差(px)"), 900, Qt::AlignRight},
                                    }),
                      "lstPoints");
    // All columns, the vertical scroll bar and the frame on both sides, so that no column is cut
    // off when the list is long enough to scroll.
    lstPoints->setMinimumWidth(lstPoints->horizontalHeader()->length() + lstPoints->verticalScrollBar()->sizeHint().width()
                               + 2 * lstPoints->frameWidth());
    side->addWidget(lstPoints, 1);
    auto* buttons = new QHBoxLayout;
    side->addLayout(buttons);
    cmdSave = Named(new QPushButton(QStringLiteral("保存(&S)"), client), "cmdSave");
    cmdClose = Named(new QPushButton(QStringLiteral("閉じる(&C)"), client), "cmdClose");
    for (QPushButton* button : {cmdSave, cmdClose}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    lblStatus = Named(new QLabel(statusBar()), "lblStatus");
    statusBar()->addWidget(lblStatus, 1);
    FitWindowOnScreen(this, firstSize);  // smaller only where the screen is

    // A callable member of the view, set directly rather than connected as a signal.
    picPhoto->clicked = [this](const PixelPoint& at) { photoClicked(at); };
    connect(cmdSave, &QPushButton::clicked, this, &PhotoOverlayWindow::save);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // A shortcut of the window, so Delete works with the focus in the photo as well as in the
    // list.
    connect(new QShortcut(QKeySequence(Qt::Key_Delete), this), &QShortcut::activated, this,
            &PhotoOverlayWindow::removeChosenMatch);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    (void)apply(draw_, {});
    lstPoints->setFocus(Qt::OtherFocusReason);
}

PhotoOverlayWindow::~PhotoOverlayWindow() = default;

void PhotoOverlayWindow::showDraw(std::shared_ptr<const Draw> draw)
{
    // A draw already shown is not solved again. The matches are passed as a copy, so a refusal
    // leaves both them and the old draw in place.
    if (draw && draw != draw_)
        (void)apply(std::move(draw), matches_);
}

// Works on locals until the outcome is known, so a refusal needs no undoing. Without matches the
// solver is skipped and the call succeeds; the constructor uses this to fill the list and show the
// hint for the first time.
bool PhotoOverlayWindow::apply(std::shared_ptr<const Draw> draw, std::vector<MatchRequest> candidate)
{
    std::optional<PhotoOverlay> overlay;
    QString waiting;
    if (candidate.empty()) {
        waiting = HintText();
    } else {
        const ImageSize size{double(photo_.image.width()), double(photo_.image.height())};
        auto solved = SolvePhotoOverlay(*draw, {size, candidate, knownFocal_px_, false});
        if (const auto* failure = std::get_if<PhotoOverlayFailure>(&solved)) {
            if (Refuses(*failure)) {
                ShowRefusal(this, failure->message());
                return false;
            }
            // Not refused, only unsettled: the matches are still taken, but without an overlay.
            // Removing one of two matches can thus make a visible overlay disappear, with the
            // reason in the status line.
            waiting = failure->message();
        } else {
            overlay = std::move(std::get<PhotoOverlay>(solved));
        }
    }
    // From here on nothing can refuse. The four members change together, because the overlay's
    // residuals follow the order of these matches and its scene is painted with this draw's
    // points; refresh reads them all, so it comes last.
    draw_ = std::move(draw);
    matches_ = std::move(candidate);
    overlay_ = std::move(overlay);
    waiting_ = waiting;
    refresh();
    return true;
}

void PhotoOverlayWindow::photoClicked(const PixelPoint& at)
{
    const std::optional<int> chosen = lstPoints->chosenKey();
    if (!chosen) {
        lblStatus->setText(HintText());
        return;
    }
    std::vector<MatchRequest> candidate = matches_;
    const auto same = std::find_if(candidate.begin(), candidate.end(),
                                   [&](const MatchRequest& m) { return m.number == *chosen; });
    // A point has at most one match. A second click moves the existing one and keeps its place in
    // the order; only a point without a match is added at the end. The edit is made on a copy, so
    // a refused click leaves the old position.
    if (same != candidate.end())
        same->pixel = at;
    else
        candidate.push_back({*chosen, at});
    (void)apply(draw_, std::move(candidate));
}

void PhotoOverlayWindow::removeChosenMatch()
{
    const std::optional<int> chosen = lstPoints->chosenKey();
    if (!chosen)
        return;
    std::vector<MatchRequest> candidate = matches_;
    std::erase_if(candidate, [&](const MatchRequest& m) { return m.number == *chosen; });
    // The sizes differ only when the chosen point had a match; otherwise there is nothing to solve
    // again.
    if (candidate.size() != matches_.size())
        (void)apply(draw_, std::move(candidate));
}

void PhotoOverlayWindow::refresh()
{
    std::vector<ListRow> rows;
    for (int number = 0; number <= highestFilePointNumber; ++number) {
        if (!IsDrawnPoint(draw_->points, number))
            continue;
        // The point's number serves as the row's key, so the chosen row survives the refill and
        // chosenKey gives the number to match. The last two cells stay empty for a point without a
        // match and so sort last.
        ListRow row{number, {{QString::number(number), number, {}}, {DisplayName(draw_->points[number]), {}, {}},
                                    {}, {}},
                           IsTargetNumber(number)};
        // Runs by index because residuals_px is parallel to matches_: residual i belongs to match
        // i.
        for (size_t i = 0; i < matches_.size(); ++i) {
            if (matches_[i].number != number)
                continue;
            const PixelPoint& p = matches_[i].pixel;
            // Both coordinates are shown but only x sorts: a match at x 812.34, y 400.06 reads
            // "812.3, 400.1" and sorts by 812.34.
            row.cells[2] = {QString::number(p.x_px, 'f', pixelDecimals) + QStringLiteral(", ")
                                + QString::number(p.y_px, 'f', pixelDecimals),
                            p.x_px,
                            {}};
            if (overlay_) {
                const double residual = overlay_->solution.residuals_px[i];
                row.cells[3] = {QString::number(residual, 'f', residualDecimals), residual, {}};
            }
        }
        rows.push_back(std::move(row));
    }
    lstPoints->setRows(std::move(rows));

    // The marks come from the matches alone, so they show even while no camera is solved.
    std::vector<PixelPoint> marks;
    for (const MatchRequest& m : matches_)
        marks.push_back(m.pixel);
    picPhoto->setMarks(marks);
    if (overlay_) {
        // The content points into overlay_ and draw_ rather than holding copies, so it has to be
        // set anew whenever apply replaces either.
        picPhoto->setOverlay(OverlayContent{&overlay_->scene, &draw_->points, overlay_->caption});
        const CameraPose& c = overlay_->solution.camera;
        const ImageSize size{double(photo_.image.width()), double(photo_.image.height())};
        lblStatus->setText(QStringLiteral("水平画角 %1°　垂直画角 %2°　焦点距離 %3 px　残差 %4 px")
                               .arg(QString::number(HorizontalFieldOfView_deg(c, size), 'f', angleDecimals),
                                    QString::number(VerticalFieldOfView_deg(c, size), 'f', angleDecimals),
                                    QString::number(c.focal_px, 'f', 0),
                                    QString::number(overlay_->solution.rms_px, 'f', residualDecimals)));
    } else {
        // Clears the earlier overlay, which no longer fits the matches, and says what is still
        // lacking.
        picPhoto->setOverlay(std::nullopt);
        lblStatus->setText(waiting_);
    }
    cmdSave->setEnabled(overlay_.has_value());
}

void PhotoOverlayWindow::save()
{
    if (!overlay_)
        return;
    // Created at the first save and then reused; as a child of this window it is deleted with it.
    if (!saveDialog_)
        saveDialog_ = new frmFC(this);
    const std::optional<frmFC::Choice> chosen = saveDialog_->chooseComposite();
    if (!chosen) {
        // No choice can mean that the user cancelled, which needs no message, or that the dialog
        // itself failed, which does.
        if (saveDialog_->failedUnexpectedly())
            ShowFailure(this, Messages::imageNotSaved());
        return;
    }
    const std::optional<QByteArray> encoded
        = EncodeComposite(photo_.image, photo_.bytes, {&overlay_->scene, &draw_->points, overlay_->caption},
                          chosen->kind == frmFC::Kind::Png ? CompositeFormat::Png : CompositeFormat::Jpeg);
    // The test stops at a failed encoding, so the chosen file is written only once the whole image
    // is ready in memory. Both failures give the same message.
    if (!encoded || !WriteFileAtomically(chosen->path, *encoded))
        ShowFailure(this, Messages::imageNotSaved());
}
