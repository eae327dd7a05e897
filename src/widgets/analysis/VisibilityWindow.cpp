/*
 * Judges which points of a draw can be seen from its viewpoint and lists them with verdict,
 * occluding line, clearance and sensitivity. A draw given to showDraw is kept with its terrain
 * sight lines, and judge turns both, with the current margin, into rows and a summary of counts. A
 * new margin typed in the field is announced by marginChanged and judged again. The bottom label
 * is shared: messages about the margin or about a point outside the picture replace the summary
 * for a while, and summary_ keeps the text to put back. Refreshes announce the chosen row only
 * while the window is visible.
 */
#include "analysis/VisibilityWindow.h"

#include "analysis/AnalysisList.h"

#include "data/Limits.h"
#include "data/PointNames.h"
#include "draw/Draw.h"
#include "layout/Twips.h"
#include "text/NumberText.h"
#include "text/NumericText.h"
#include "ui/Controls.h"
#include "ui/EntryField.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/WindowFrame.h"
#include "visibility/EarthCurvature.h"
#include "visibility/Visibility.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

#include <map>

namespace {

// Below the main window, level with its left edge: the picture, its marker, the fields and the
// zoom buttons stay in sight while the window is up.
constexpr OuterRect_twips outerRect{600, 7860, 10920, 6900};
constexpr double windowFont_pt = 9.75;

// Decimals of the columns: finer than the data's own accuracy, as the other lists.
constexpr int degreeDecimals = 4;
constexpr int kilometreDecimals = 3;
constexpr int metreDecimals = 1;
constexpr int coefficientDecimals = 2;      // the sensitivity's, as they are named
constexpr int drawCoefficientDecimals = 3;  // the draw's own, from its divisor

// Sorts a segment by its first number, then its second.
constexpr double segmentSortBase = 1000;

// The label text in showDrawLabels explains this sign with its own copy of the character, so the
// two must change together.
const QString changeMark = QStringLiteral("※");

QString CoefficientsText()
{
    QStringList ks;
    for (double k : sensitivityCoefficients)
        ks << FixedForm(k, coefficientDecimals);
    return ks.join(QStringLiteral(" / "));
}

// The cells stand in the order of the nine columns given to lstPoints in the constructor; a column
// added or moved there must be added or moved here. The number beside a text is the unrounded
// value, so two distances with the same three decimals still sort by their true size.
ListRow RowOf(const PointRecord& p, const PointVisibility& v)
{
    ListRow row;
    row.key = v.number;
    row.emphasised = IsTargetNumber(v.number);
    row.cells = {
        {QString::number(v.number), v.number, {}},
        {DisplayName(p), std::nullopt, {}},
        {FixedForm(p.azimuth, degreeDecimals), p.azimuth, {}},
        {FixedForm(p.distanceKm, kilometreDecimals), p.distanceKm, {}},
        {FixedForm(v.elevationAngle_deg, degreeDecimals), v.elevationAngle_deg, {}},
        {VerdictWord(v.verdict), double(v.verdict), {}},
        {},
        {},
        {},
    };
    // Segment 12-13 sorts as 12 * 1000 + 13 = 12013, before 12-14 (12014) and 13-2 (13002). The
    // order holds while the second number stays below 1000. Without an occluder cells 6 and 7 stay
    // empty.
    if (const std::optional<Occluder>& o = v.occluder) {
        // The terrain sorts before every segment.
        row.cells[6] = o->terrain ? ListCell{QStringLiteral("地形"), -1.0, {}}
                                  : ListCell{QString::number(o->fromNumber) + u'-' + QString::number(o->toNumber),
                                             o->fromNumber * segmentSortBase + o->toNumber,
                                             {}};
        row.cells[7] = {FixedForm(o->clearance_m, metreDecimals), o->clearance_m, {}};
    }
    QStringList byCoefficient;
    bool changes = false;
    // One index walks both arrays, so verdictsByCoefficient must have an entry for each
    // coefficient, in the same order.
    for (size_t k = 0; k < sensitivityCoefficients.size(); ++k) {
        byCoefficient << QStringLiteral("k = %1：%2")
                             .arg(FixedForm(sensitivityCoefficients[k], coefficientDecimals),
                                  VerdictWord(v.verdictsByCoefficient[k]));
        changes = changes || v.verdictsByCoefficient[k] != v.verdict;
    }
    // The 1 or 0 lets a sort bring the marked rows together. The verdicts by coefficient go along
    // even where none of them differs.
    row.cells[8] = {changes ? changeMark : QString(), changes ? 1.0 : 0.0, byCoefficient.join(QStringLiteral("、"))};
    return row;
}

}  // namespace

VisibilityWindow::VisibilityWindow(QWidget* parent, double margin_m)
    : QDialog(parent)
    , margin_m_(margin_m)
{
    setWindowTitle(QStringLiteral("見え方の判定"));
    SetFixedDialogFlags(this);
    setWindowFlag(Qt::Tool);  // the main window's own: above it, and gone with it
    setFont(GothicFont(windowFont_pt));
    SetBackground(this, windowGrey());

    Named(AddLabel(this, QStringLiteral("ぎりぎりの幅 ±"), 240, 255, 1920, 300, captionBlue()), "Label1");
    txtMargin = Named(new EntryField(EntryField::Content::Numeric, this), "txtMargin");
    txtMargin->setGeometry(TwipRect(2160, 210, 900, 360));
    SetTextColour(txtMargin, inkBlack());
    AddSunkenEdge(this, 2160, 210, 900, 360);
    Named(AddLabel(this, QStringLiteral("m"), 3180, 255, 300, 300), "Label2");
    lblDraw = Named(AddLabel(this, QString(), 3660, 255, 5700, 300), "lblDraw");
    lblSensitivity = Named(AddLabel(this, QString(), 240, 705, 10320, 300, captionBlue()), "lblSensitivity");

    lstPoints = Named(new AnalysisList(this,
                                       {
                                           {QStringLiteral("番号"), 600, Qt::AlignRight},
                                           {QStringLiteral("山名"), 1740, Qt::AlignLeft},
                                           {QStringLiteral("方位（度）"), 1200, Qt::AlignRight},
                                           {QStringLiteral("距離（km）"), 1200, Qt::AlignRight},
                                           {QStringLiteral("仰角（度）"), 1200, Qt::AlignRight},
                                           {QStringLiteral("判定"), 1440, Qt::AlignLeft},
                                           {QStringLiteral("遮る線"), 900, Qt::AlignLeft},
                                           {QStringLiteral("余裕（m）"), 1200, Qt::AlignRight},
                                           {QStringLiteral("感度"), 540, Qt::AlignHCenter},
                                       }),
                      "lstPoints");
    lstPoints->setGeometry(TwipRect(240, 1110, 10320, 4710));

    lblSummary = Named(AddLabel(this, QString(), 240, 6000, 8640, 300), "lblSummary");
    cmdClose = Named(AddButton(this, QStringLiteral("閉じる(&C)"), 9060, 5955, 1500, 420), "cmdClose");
    // Push buttons in a QDialog are auto-default, so Enter in the margin field could otherwise
    // press this one and close the window.
    cmdClose->setAutoDefault(false);
    PlaceWindow(this, outerRect, Border::Fixed);

    txtMargin->setSuccessor(lstPoints);
    setTabOrder(txtMargin, lstPoints);
    setTabOrder(lstPoints, cmdClose);
    // Set before the field is heard: the first judge is the draw's.
    txtMargin->setText(GeneralForm(margin_m_));
    connect(txtMargin, &QLineEdit::textChanged, this, &VisibilityWindow::marginEdited);
    // The summary goes back first: a slot of pointChosen may call sayOutsidePicture, and that
    // message would be overwritten if the order were turned round.
    connect(lstPoints, &AnalysisList::rowChosen, this, [this](int number) {
        lblSummary->setText(summary_);
        Q_EMIT pointChosen(number);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    lstPoints->setFocus(Qt::OtherFocusReason);
}

// An empty `draw` is never taken as judged already, so a stopped draw clears the list and the
// labels. Sight lines on either side, old or new, also force a new judgement.
void VisibilityWindow::showDraw(std::shared_ptr<const Draw> draw, TerrainSights terrain)
{
    // Over a model its sight lines are taken afresh each time: the model may have changed since.
    if (draw && draw == draw_ && terrain.empty() && terrain_.empty())
        return;
    // Asked before draw_ is replaced, since judge fills the list afterwards. It is true again for
    // the draw that follows a stopped one, because that left no draw and no rows.
    const bool firstDraw = !draw_ && lstPoints->shownRows() == 0;
    draw_ = std::move(draw);
    terrain_ = std::move(terrain);
    showDrawLabels();
    judge();
    // The first row shows chosen as the list opens, so its point is marked too.
    if (firstDraw && !lstPoints->chosenKey() && lstPoints->shownRows() > 0)
        lstPoints->choose(lstPoints->keyAt(0));
    else
        markChosen();
}

void VisibilityWindow::showDrawLabels()
{
    if (!draw_) {
        lblDraw->clear();
        lblSensitivity->clear();
        return;
    }
    const HeightParameters& h = draw_->heights;
    lblDraw->setText(QStringLiteral("気差係数 %1（k = %2）、樹木の高さ %3 m")
                         .arg(GeneralForm(h.refractionDivisor),
                              FixedForm(RefractionCoefficientOfDivisor(h.refractionDivisor), drawCoefficientDecimals),
                              GeneralForm(h.treeHeight_m)));
    lblSensitivity->setText(
        QStringLiteral("%1（標高 %2 m）から。※ は気差の感度 k = %3 で判定が変わる点")
            .arg(PlaceName(draw_->viewpointName), GeneralForm(h.viewpointElevation_m), CoefficientsText()));
}

// Leaves summary_ alone, so the next chosen row, margin edit or judgement puts the summary back.
void VisibilityWindow::sayOutsidePicture(int number)
{
    lblSummary->setText(QStringLiteral("点 %1 は拡大した画像の外にあります").arg(number));
}

void VisibilityWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown again: the field says the margin the list is judged with, not a half-typed one.
    if (!IsNumericText(txtMargin->text()) || LeadingNumber(txtMargin->text()) != margin_m_) {
        // Putting the text back is no edit. Let through, the signal would run marginEdited, and a
        // text that read back slightly different from margin_m_ would be taken as a new margin.
        const QSignalBlocker quiet(txtMargin);
        txtMargin->setText(GeneralForm(margin_m_));
        lblSummary->setText(summary_);
    }
    markChosen();  // a draw or a clear since the last showing took the mark away
}

// Does nothing while hidden, so a draw judged before the window is shown marks nothing yet;
// showEvent calls this again once it is up.
void VisibilityWindow::markChosen()
{
    if (!isVisible())
        return;
    if (const std::optional<int> number = lstPoints->chosenKey()) {
        lblSummary->setText(summary_);
        Q_EMIT pointChosen(*number);
    }
}

void VisibilityWindow::marginEdited()
{
    const QString text = txtMargin->text();
    // An empty field is a margin being typed: the list stays as it is until it is a number again.
    if (!IsNumericText(text)) {
        lblSummary->setText(summary_);
        return;
    }
    const double margin_m = LeadingNumber(text);
    // Both ends of the range are accepted. Written as a negated condition it also refuses a NaN,
    // for which every comparison is false.
    if (!(margin_m >= 0 && margin_m <= largestElevation_m)) {
        lblSummary->setText(QStringLiteral("余裕は 0～%1 m の値を入れて下さい").arg(GeneralForm(largestElevation_m)));
        return;
    }
    // Changing "5" to "5.0" gives the same margin: nothing is judged or announced, but an earlier
    // message about the range gives way to the summary.
    if (margin_m == margin_m_) {
        lblSummary->setText(summary_);
        return;
    }
    margin_m_ = margin_m;
    // The slots run before judge, so they see the new margin_m() while the rows are still those of
    // the old one.
    Q_EMIT marginChanged(margin_m_);
    judge();
}

void VisibilityWindow::judge()
{
    // Reached when showDraw was given no draw, and when the margin is edited before any draw has
    // come. The reason becomes the summary, so it comes back like one.
    if (!draw_) {
        lstPoints->setRows({});
        summary_ = QStringLiteral("描画が止まったため、判定する点がありません");
        lblSummary->setText(summary_);
        return;
    }
    const PointTable& table = draw_->points;
    const std::vector<PointVisibility> verdicts = VerdictsOf(*draw_, margin_m_, terrain_);
    std::vector<ListRow> rows;
    rows.reserve(verdicts.size());
    std::map<Verdict, int> counts;
    for (const PointVisibility& v : verdicts) {
        rows.push_back(RowOf(table[v.number], v));
        ++counts[v.verdict];
    }
    lstPoints->setRows(std::move(rows));

    QStringList parts;
    // counts[verdict] starts a missing entry at 0, so three visible points read as 3, 0, 0, 0, 0
    // here. A verdict left out of this list would still count in the total but not be named.
    for (Verdict verdict :
         {Verdict::Visible, Verdict::Marginal, Verdict::Hidden, Verdict::Uncovered, Verdict::BeyondHorizon})
        parts << VerdictWord(verdict) + QStringLiteral(" %1").arg(counts[verdict]);
    summary_ = QStringLiteral("%1 点（%2）").arg(QString::number(verdicts.size()), parts.join(QStringLiteral("、")));
    lblSummary->setText(summary_);
}
