#include "analysis/AlignmentWindow.h"

#include "analysis/AnalysisList.h"

#include "astro/Alignment.h"
#include "data/PointNames.h"
#include "draw/Draw.h"
#include "text/NumberText.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/LateProgress.h"
#include "ui/MessageBoxes.h"
#include "ui/Palette.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeZone>

#include <algorithm>

namespace {

// Below the main window, a little to the right of the visibility window, so that both can be found.
constexpr OuterRect_twips outerRect{900, 7860, 10620, 7800};
constexpr double windowFont_pt = 9.75;

// The years and dates the fields take: those the search and a four-digit year can both hold.
constexpr int firstYear = 100;
constexpr int lastYear = 9999;

// A date as it is typed: four digits of the year, two of the month, two of the day.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString dateMask = QStringLiteral("0000-00-00");

// The body and event lists, in order.
enum BodyEntry { SunOnly, MoonOnly, BothBodies };
enum EventEntry { RisesOnly, SetsOnly, BothEvents };

const QString hitMark = QStringLiteral("○");

QString BodyWord(Body body) { return body == Body::Sun ? QStringLiteral("太陽") : QStringLiteral("月"); }

QString CrossingWord(Body body, Crossing crossing)
{
    if (body == Body::Sun)
        return crossing == Crossing::Rise ? QStringLiteral("日の出") : QStringLiteral("日の入り");
    return crossing == Crossing::Rise ? QStringLiteral("月の出") : QStringLiteral("月の入り");
}

QLabel* CaptionLabel(QWidget* window, const char* name, const QString& caption, double left, double top, double width)
{
    return Named(AddLabel(window, caption, left, top, width, 300, captionBlue()), name);
}

ListRow RowOf(int key, const AlignRow& row)
{
    ListRow r;
    r.key = key;
    r.emphasised = row.hit;
    const double seconds = double(row.time.toSecsSinceEpoch());
    r.cells = {
        {row.time.date().toString(Qt::ISODate), seconds, {}},
        {row.time.time().toString(QStringLiteral("HH:mm:ss")), row.time.time().msecsSinceStartOfDay() / 1000.0, {}},
        {BodyWord(row.body), double(row.body), {}},
        {CrossingWord(row.body, row.crossing), double(row.crossing), {}},
        {FixedForm(row.place.azimuth_deg, alignDegreeDecimals), row.place.azimuth_deg, {}},
        {FixedForm(row.place.altitude_deg, alignDegreeDecimals), row.place.altitude_deg, {}},
        {FixedForm(row.offset_arcmin, alignArcminuteDecimals), row.offset_arcmin, {}},
        {FixedForm(row.place.semidiameter_arcmin, alignArcminuteDecimals), row.place.semidiameter_arcmin, {}},
        {row.hit ? hitMark : QString(), row.hit ? 1.0 : 0.0, {}},
        {row.body == Body::Moon ? FixedForm(row.place.illuminatedFraction, alignFractionDecimals) : QString(),
         row.place.illuminatedFraction,
         {}},
    };
    return r;
}

}  // namespace

AlignmentWindow::AlignmentWindow(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("太陽・月の重なり"));
    SetFixedDialogFlags(this);
    setWindowFlag(Qt::Tool);  // the main window's own: above it, and gone with it
    setFont(GothicFont(windowFont_pt));
    SetBackground(this, windowGrey());
    createControls();
    PlaceWindow(this, outerRect, Border::Fixed);

    const int thisYear = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(japanStandardTimeOffset_s)).date().year();
    spnYear->setValue(thisYear);
    txtFrom->setText(QDate(thisYear, 1, 1).toString(dateFormat));
    txtTo->setText(QDate(thisYear, 12, 31).toString(dateFormat));
    optYear->setChecked(true);
    cboTarget->setFocus(Qt::OtherFocusReason);
}

void AlignmentWindow::showDraw(std::shared_ptr<const Draw> draw)
{
    if (draw && draw == draw_)
        return;
    const bool redrawn = draw_ != nullptr;
    draw_ = std::move(draw);
    const QVariant chosen = cboTarget->currentData();
    cboTarget->blockSignals(true);
    cboTarget->clear();
    // The highest target first in view: the summit is what one looks for.
    int summit = -1;
    if (draw_) {
        const PointTable& table = draw_->points;
        for (int number = 0; number < firstObstacleNumber; ++number) {
            if (table[number].isEmpty())
                continue;
            cboTarget->addItem(QString::number(number) + u' ' + DisplayName(table[number]), number);
            if (summit < 0 || table[number].elevation > table[summit].elevation)
                summit = number;
        }
    }
    const int kept = chosen.isValid() ? cboTarget->findData(chosen) : -1;
    cboTarget->setCurrentIndex(kept >= 0 ? kept : cboTarget->findData(summit));
    cboTarget->blockSignals(false);
    showTarget();
    lstCrossings->setRows({});
    if (!draw_)
        lblStatus->setText(QStringLiteral("描画が止まったため、対象となる山がありません"));
    else if (cboTarget->count() == 0)
        lblStatus->setText(QStringLiteral("この描画には対象となる山（点番号 0～99）がありません"));
    else if (redrawn)
        lblStatus->setText(QStringLiteral("描画し直しました。対象の山と期間を選んで「検索」を押して下さい"));
    else
        lblStatus->setText(QStringLiteral("対象の山と期間を選んで「検索」を押して下さい"));
}

void AlignmentWindow::createControls()
{
    QLabel* label1 = CaptionLabel(this, "Label1", QStringLiteral("対象の山(&T)"), 240, 285, 1500);
    cboTarget = Named(new QComboBox(this), "cboTarget");
    cboTarget->setGeometry(TwipRect(1800, 225, 3300, 390));
    label1->setBuddy(cboTarget);
    lblTarget = Named(AddLabel(this, QString(), 5340, 285, 5040, 300), "lblTarget");

    CaptionLabel(this, "Label2", QStringLiteral("期間"), 240, 795, 1500);
    optYear = Named(new QRadioButton(QStringLiteral("年(&Y)"), this), "optYear");
    optYear->setGeometry(TwipRect(1800, 750, 1080, 390));
    spnYear = Named(new QSpinBox(this), "spnYear");
    spnYear->setGeometry(TwipRect(2880, 750, 1140, 390));
    spnYear->setRange(firstYear, lastYear);
    optRange = Named(new QRadioButton(QStringLiteral("日付(&R)"), this), "optRange");
    optRange->setGeometry(TwipRect(4380, 750, 1260, 390));
    txtFrom = Named(new QLineEdit(this), "txtFrom");
    txtFrom->setGeometry(TwipRect(5640, 750, 1920, 390));
    AddLabel(this, QStringLiteral("～"), 7620, 795, 300, 300);
    txtTo = Named(new QLineEdit(this), "txtTo");
    txtTo->setGeometry(TwipRect(7980, 750, 1920, 390));
    // The digits go where they are typed, the hyphens are stepped over: one field, one Tab stop.
    for (QLineEdit* date : {txtFrom, txtTo})
        date->setInputMask(dateMask);

    QLabel* label3 = CaptionLabel(this, "Label3", QStringLiteral("天体(&B)"), 240, 1305, 1500);
    cboBody = Named(new QComboBox(this), "cboBody");
    cboBody->setGeometry(TwipRect(1800, 1245, 1500, 390));
    cboBody->addItems({QStringLiteral("太陽"), QStringLiteral("月"), QStringLiteral("両方")});
    cboBody->setCurrentIndex(BothBodies);
    label3->setBuddy(cboBody);
    QLabel* label4 = CaptionLabel(this, "Label4", QStringLiteral("出入り(&E)"), 3600, 1305, 1380);
    cboEvent = Named(new QComboBox(this), "cboEvent");
    cboEvent->setGeometry(TwipRect(5040, 1245, 2520, 390));
    cboEvent->addItems(
        {QStringLiteral("日の出・月の出"), QStringLiteral("日の入り・月の入り"), QStringLiteral("両方")});
    cboEvent->setCurrentIndex(BothEvents);
    label4->setBuddy(cboEvent);
    cmdSearch = Named(AddButton(this, QStringLiteral("検索(&F)"), 8400, 1200, 1500, 450), "cmdSearch");

    lstCrossings = Named(new AnalysisList(this,
                                       {
                                           {QStringLiteral("日付"), 1200, Qt::AlignLeft},
                                           {QStringLiteral("時刻"), 900, Qt::AlignLeft},
                                           {QStringLiteral("天体"), 600, Qt::AlignLeft},
                                           {QStringLiteral("出入り"), 900, Qt::AlignLeft},
                                           {QStringLiteral("方位（度）"), 1140, Qt::AlignRight},
                                           {QStringLiteral("高度（度）"), 1140, Qt::AlignRight},
                                           {QStringLiteral("ずれ（分）"), 1140, Qt::AlignRight},
                                           {QStringLiteral("視半径（分）"), 1320, Qt::AlignRight},
                                           {QStringLiteral("重なり"), 780, Qt::AlignHCenter},
                                           {QStringLiteral("輝面比"), 720, Qt::AlignRight},
                                       }),
                         "lstCrossings");
    lstCrossings->setGeometry(TwipRect(240, 1860, 10140, 3960));
    lblStatus = Named(AddLabel(this, QString(), 240, 5955, 8400, 540), "lblStatus");
    Named(
        AddLabel(this,
                 QStringLiteral("時刻は日本標準時。高度は大気差を含む見掛けの高度（気圧は標高の標準大気、気温 10 ℃）。"
                                "ずれは方位の差×cos 高度、重なりは天体の円盤が山頂にかかる時"),
                 240, 6630, 10140, 540),
        "lblNote");
    cmdClose = Named(AddButton(this, QStringLiteral("閉じる(&C)"), 8880, 5955, 1500, 420), "cmdClose");
    for (QPushButton* button : {cmdSearch, cmdClose})
        button->setAutoDefault(false);
    cmdSearch->setDefault(true);  // Enter in a field searches; Esc closes the window

    QWidget* order[]
        = {cboTarget, optYear, spnYear, optRange, txtFrom, txtTo, cboBody, cboEvent, cmdSearch, lstCrossings, cmdClose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cboTarget, &QComboBox::currentIndexChanged, this, &AlignmentWindow::showTarget);
    // Typing a year or a date chooses how the days are given.
    connect(spnYear, &QSpinBox::valueChanged, optYear, [this] { optYear->setChecked(true); });
    for (QLineEdit* date : {txtFrom, txtTo})
        connect(date, &QLineEdit::textEdited, optRange, [this] { optRange->setChecked(true); });
    connect(cmdSearch, &QPushButton::clicked, this, &AlignmentWindow::search);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void AlignmentWindow::showTarget()
{
    if (cboTarget->currentIndex() < 0) {
        lblTarget->clear();
        return;
    }
    const std::optional<AlignTarget> target
        = draw_ ? TargetOfPoint(draw_->points, cboTarget->currentData().toInt(), draw_->heights) : std::nullopt;
    lblTarget->setText(target ? QStringLiteral("方位 %1°　仰角 %2°")
                                    .arg(FixedForm(target->azimuth_deg, alignDegreeDecimals),
                                         FixedForm(target->altitude_deg, alignDegreeDecimals))
                              : QString());
}

void AlignmentWindow::search()
{
    if (searching_)
        return;  // a click heard while the search lets the windows repaint
    const std::optional<AlignTarget> target = !draw_ || cboTarget->currentIndex() < 0
        ? std::nullopt
        : TargetOfPoint(draw_->points, cboTarget->currentData().toInt(), draw_->heights);
    if (!target) {
        ShowRefusal(this, QStringLiteral("対象となる山がありません"));
        return;
    }
    const Draw& draw = *draw_;
    if (!IsSiteElevation(draw.heights.viewpointElevation_m)) {
        ShowRefusal(this, SiteElevationRefusal());
        return;
    }
    AlignRequest request;
    request.site = {draw.parameters.viewpoint.latitude_deg, draw.parameters.viewpoint.longitude_deg,
                    draw.parameters.viewpointElevation_m};
    request.atmosphere = {StandardPressure_hPa(request.site.elevation_m), defaultTemperature_C};
    request.target = *target;
    if (optYear->isChecked()) {
        request.firstDay = QDate(spnYear->value(), 1, 1);
        request.lastDay = QDate(spnYear->value(), 12, 31);
    } else {
        const std::optional<QDate> firstDay = typedDate(txtFrom);
        if (!firstDay)
            return;
        const std::optional<QDate> lastDay = typedDate(txtTo);
        if (!lastDay)
            return;
        request.firstDay = *firstDay;
        request.lastDay = *lastDay;
        if (request.lastDay < request.firstDay) {
            ShowRefusal(this, QStringLiteral("終わりの日付が始めの日付より前です"));
            txtTo->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (request.lastDay >= request.firstDay.addYears(longestAlignRange_years)) {
            ShowRefusal(this, QStringLiteral("期間は %1 年以内にして下さい").arg(longestAlignRange_years));
            txtTo->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    request.utcOffset_s = japanStandardTimeOffset_s;
    request.sun = cboBody->currentIndex() != MoonOnly;
    request.moon = cboBody->currentIndex() != SunOnly;
    request.rise = cboEvent->currentIndex() != SetsOnly;
    request.set = cboEvent->currentIndex() != RisesOnly;

    searching_ = true;
    const AlignResult result = [&] {
        LateProgress progress(this, QStringLiteral("太陽・月の重なり"),
                              QStringLiteral("太陽と月の位置を計算しています"));
        return FindAlignments(
            request, [&progress](qint64 daysDone, qint64 daysInAll) { return progress.goesOn(daysDone, daysInAll); });
    }();
    searching_ = false;

    std::vector<ListRow> rows;
    rows.reserve(result.rows.size());
    for (int i = 0; i < result.rows.size(); ++i)
        rows.push_back(RowOf(i, result.rows[i]));
    lstCrossings->setRows(std::move(rows));
    const auto hits = std::count_if(result.rows.begin(), result.rows.end(), [](const AlignRow& r) { return r.hit; });
    QString status
        = QStringLiteral("%1 件（重なり %2 件）").arg(QString::number(result.rows.size()), QString::number(hits));
    if (result.cancelled)
        status = QStringLiteral("検索を中止しました。それまでの ") + status;
    QStringList warnings;
    if (result.warnings.utcUncertain)
        warnings << QStringLiteral("うるう秒の表の範囲外のため、時刻は推定値です");
    if (result.warnings.ephemerisStretched)
        warnings << QStringLiteral("1900～2100 年の範囲外のため、位置の精度が落ちます");
    if (!warnings.isEmpty())
        status += u'\n' + warnings.join(QStringLiteral("。"));
    lblStatus->setText(status);
}

std::optional<QDate> AlignmentWindow::typedDate(QLineEdit* field)
{
    const QDate date = QDate::fromString(field->text(), dateFormat);
    if (date.isValid() && date.year() >= firstYear && date.year() <= lastYear)
        return date;
    ShowRefusal(this, QStringLiteral("日付は %1～%2 の範囲で、年-月-日の形に入れて下さい")
                          .arg(QDate(firstYear, 1, 1).toString(dateFormat), QDate(lastYear, 12, 31).toString(dateFormat)));
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return std::nullopt;
}
