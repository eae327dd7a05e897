#include "analysis/VisibilityWindow.h"

#include "data/Limits.h"
#include "data/PointNames.h"
#include "draw/Draw.h"
#include "text/NumberText.h"
#include "text/NumericText.h"
#include "ui/Controls.h"
#include "ui/EntryField.h"
#include "ui/Fonts.h"
#include "ui/ListTable.h"
#include "ui/Palette.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"
#include "visibility/EarthCurvature.h"
#include "visibility/Visibility.h"

#include <QLabel>
#include <QPushButton>

#include <map>

namespace {

// Beside the picture, level with the main window: the marker stays in sight.
constexpr OuterRect_twips outerRect{8160, 1380, 9720, 6900};
constexpr double windowFont_pt = 9.75;

// Decimals of the columns: finer than the data's own accuracy, as the other lists.
constexpr int degreeDecimals = 4;
constexpr int kilometreDecimals = 3;
constexpr int metreDecimals = 1;
constexpr int coefficientDecimals = 2;      // the sensitivity's, as they are named
constexpr int drawCoefficientDecimals = 3;  // the draw's own, from its divisor

// Sorts a segment by its first number, then its second.
constexpr double segmentSortBase = 1000;

const QString changeMark = QStringLiteral("※");

QString CoefficientsText()
{
    QStringList ks;
    for (double k : sensitivityCoefficients)
        ks << FixedForm(k, coefficientDecimals);
    return ks.join(QStringLiteral(" / "));
}

ListTable::Row RowOf(const PointRecord& p, const PointVisibility& v)
{
    ListTable::Row row;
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
    if (const std::optional<Occluder>& o = v.occluder) {
        row.cells[6] = {QString::number(o->fromNumber) + u'-' + QString::number(o->toNumber),
                        o->fromNumber * segmentSortBase + o->toNumber,
                        {}};
        row.cells[7] = {FixedForm(o->clearance_m, metreDecimals), o->clearance_m, {}};
    }
    QStringList byCoefficient;
    bool changes = false;
    for (size_t k = 0; k < sensitivityCoefficients.size(); ++k) {
        byCoefficient << QStringLiteral("k = %1: %2")
                             .arg(FixedForm(sensitivityCoefficients[k], coefficientDecimals),
                                  VerdictWord(v.verdictsByCoefficient[k]));
        changes = changes || v.verdictsByCoefficient[k] != v.verdict;
    }
    row.cells[8] = {changes ? changeMark : QString(), changes ? 1.0 : 0.0, byCoefficient.join(QStringLiteral("、"))};
    return row;
}

}  // namespace

VisibilityWindow::VisibilityWindow(QWidget* parent, const Draw& draw, double margin_m)
    : QDialog(parent)
    , table_(draw.points)
    , draw_(draw)
    , margin_m_(margin_m)
{
    setWindowTitle(QStringLiteral("見え方の判定"));
    SetFixedDialogFlags(this);
    setFont(GothicFont(windowFont_pt));
    SetBackground(this, windowGrey());

    Named(AddLabel(this, QStringLiteral("ぎりぎりの幅 ±"), 240, 255, 1920, 300, captionBlue()), "Label1");
    txtMargin = Named(new EntryField(EntryField::Content::Numeric, this), "txtMargin");
    txtMargin->setGeometry(TwipRect(2160, 210, 900, 360));
    SetTextColour(txtMargin, inkBlack());
    AddSunkenEdge(this, 2160, 210, 900, 360);
    Named(AddLabel(this, QStringLiteral("m"), 3180, 255, 300, 300), "Label2");
    const HeightParameters& h = draw_.heights;
    Named(AddLabel(this,
                   QStringLiteral("気差係数 %1（k = %2）、樹木の高さ %3 m")
                       .arg(GeneralForm(h.refractionDivisor),
                            FixedForm(RefractionCoefficientOfDivisor(h.refractionDivisor), drawCoefficientDecimals),
                            GeneralForm(h.treeHeight_m)),
                   3660, 255, 5700, 300),
          "lblDraw");
    const QString place = PlaceName(draw_.viewpointName);
    Named(AddLabel(this,
                   QStringLiteral("%1（標高 %2 m）から。※ は気差の感度 k = %3 で判定が変わる点")
                       .arg(place, GeneralForm(h.viewpointElevation_m), CoefficientsText()),
                   240, 705, 9120, 300, captionBlue()),
          "lblSensitivity");

    lstPoints = Named(new ListTable(this,
                                    {
                                        {QStringLiteral("番号"), 600, Qt::AlignRight},
                                        {QStringLiteral("山名"), 1740, Qt::AlignLeft},
                                        {QStringLiteral("方位(度)"), 900, Qt::AlignRight},
                                        {QStringLiteral("距離(km)"), 900, Qt::AlignRight},
                                        {QStringLiteral("仰角(度)"), 900, Qt::AlignRight},
                                        {QStringLiteral("判定"), 1440, Qt::AlignLeft},
                                        {QStringLiteral("遮る線"), 900, Qt::AlignLeft},
                                        {QStringLiteral("余裕(m)"), 900, Qt::AlignRight},
                                        {QStringLiteral("感度"), 540, Qt::AlignHCenter},
                                    }),
                      "lstPoints");
    lstPoints->setGeometry(TwipRect(240, 1110, 9120, 4710));

    lblSummary = Named(AddLabel(this, QString(), 240, 6000, 7440, 300), "lblSummary");
    cmdClose = Named(AddButton(this, QStringLiteral("閉じる(&C)"), 7860, 5955, 1500, 420), "cmdClose");
    cmdClose->setAutoDefault(false);
    PlaceWindow(this, outerRect, Border::Fixed);

    txtMargin->setSuccessor(lstPoints);
    setTabOrder(txtMargin, lstPoints);
    setTabOrder(lstPoints, cmdClose);
    connect(txtMargin, &QLineEdit::textChanged, this, &VisibilityWindow::marginEdited);
    connect(lstPoints, &QTableWidget::itemSelectionChanged, this, [this] {
        if (const std::optional<int> number = lstPoints->chosenKey())
            Q_EMIT pointChosen(*number);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    txtMargin->setText(GeneralForm(margin_m_));
    judge();
    lstPoints->setFocus(Qt::OtherFocusReason);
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
    if (!(margin_m >= 0 && margin_m <= largestElevation_m)) {
        lblSummary->setText(QStringLiteral("余裕は 0～%1 m の値を入れて下さい").arg(GeneralForm(largestElevation_m)));
        return;
    }
    margin_m_ = margin_m;
    judge();
}

void VisibilityWindow::judge()
{
    const std::vector<PointVisibility> verdicts
        = ComputeVisibility(table_, draw_.picture.segments, draw_.heights, margin_m_);
    std::vector<ListTable::Row> rows;
    rows.reserve(verdicts.size());
    std::map<Verdict, int> counts;
    for (const PointVisibility& v : verdicts) {
        rows.push_back(RowOf(table_[v.number], v));
        ++counts[v.verdict];
    }
    lstPoints->setRows(rows);

    QStringList parts;
    for (Verdict verdict :
         {Verdict::Visible, Verdict::Marginal, Verdict::Hidden, Verdict::Uncovered, Verdict::BeyondHorizon})
        parts << VerdictWord(verdict) + QStringLiteral(" %1").arg(counts[verdict]);
    summary_ = QStringLiteral("%1 点（%2）").arg(QString::number(verdicts.size()), parts.join(QStringLiteral("、")));
    lblSummary->setText(summary_);
}
