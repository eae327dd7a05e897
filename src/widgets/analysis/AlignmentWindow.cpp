#include "analysis/AlignmentWindow.h"

#include "astro/Alignment.h"
#include "data/PointNames.h"
#include "draw/Draw.h"
#include "text/NumberText.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/LateProgress.h"
#include "ui/ListTable.h"
#include "ui/MessageBoxes.h"
#include "ui/Palette.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeZone>

#include <algorithm>

namespace {

constexpr OuterRect_twips outerRect{900, 1500, 10620, 7800};
constexpr double windowFont_pt = 9.75;

// The years and dates the fields take: those the search and the date fields can both hold.
constexpr int firstYear = 100;
constexpr int lastYear = 9999;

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

ListTable::Row RowOf(int key, const AlignRow& row)
{
    ListTable::Row r;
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

AlignmentWindow::AlignmentWindow(QWidget* parent, const Draw& draw)
    : QDialog(parent)
    , table_(draw.points)
    , draw_(draw)
{
    setWindowTitle(QStringLiteral("太陽・月の重なり"));
    SetFixedDialogFlags(this);
    setFont(GothicFont(windowFont_pt));
    SetBackground(this, windowGrey());
    createControls();
    PlaceWindow(this, outerRect, Border::Fixed);

    // The highest target first in view: the summit is what one looks for.
    int summit = -1;
    for (int number = 0; number < firstObstacleNumber; ++number) {
        if (table_[number].isEmpty())
            continue;
        cboTarget->addItem(QString::number(number) + u' ' + DisplayName(table_[number]), number);
        if (summit < 0 || table_[number].elevation > table_[summit].elevation)
            summit = number;
    }
    cboTarget->setCurrentIndex(cboTarget->findData(summit));
    showTarget();
    const int thisYear = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(japanStandardTimeOffset_s)).date().year();
    spnYear->setValue(thisYear);
    dtFrom->setDate(QDate(thisYear, 1, 1));
    dtTo->setDate(QDate(thisYear, 12, 31));
    optYear->setChecked(true);
    lblStatus->setText(cboTarget->count() > 0 ? QStringLiteral("対象の山と期間を選んで「検索」を押して下さい")
                                              : QStringLiteral("この描画には対象となる山（点番号 0～99）がありません"));
    cboTarget->setFocus(Qt::OtherFocusReason);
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
    dtFrom = Named(new QDateEdit(this), "dtFrom");
    dtFrom->setGeometry(TwipRect(5640, 750, 1920, 390));
    AddLabel(this, QStringLiteral("～"), 7620, 795, 300, 300);
    dtTo = Named(new QDateEdit(this), "dtTo");
    dtTo->setGeometry(TwipRect(7980, 750, 1920, 390));
    for (QDateEdit* date : {dtFrom, dtTo}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setDateRange(QDate(firstYear, 1, 1), QDate(lastYear, 12, 31));
        date->setCalendarPopup(true);
    }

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

    lstCrossings = Named(new ListTable(this,
                                       {
                                           {QStringLiteral("日付"), 1200, Qt::AlignLeft},
                                           {QStringLiteral("時刻"), 900, Qt::AlignLeft},
                                           {QStringLiteral("天体"), 600, Qt::AlignLeft},
                                           {QStringLiteral("出入り"), 900, Qt::AlignLeft},
                                           {QStringLiteral("方位(度)"), 900, Qt::AlignRight},
                                           {QStringLiteral("高度(度)"), 900, Qt::AlignRight},
                                           {QStringLiteral("ずれ(分)"), 900, Qt::AlignRight},
                                           {QStringLiteral("視半径(分)"), 1080, Qt::AlignRight},
                                           {QStringLiteral("重なり"), 780, Qt::AlignHCenter},
                                           {QStringLiteral("輝面比"), 720, Qt::AlignRight},
                                       }),
                         "lstCrossings");
    lstCrossings->setGeometry(TwipRect(240, 1860, 10140, 3960));
    lblStatus = Named(AddLabel(this, QString(), 240, 5955, 8400, 540), "lblStatus");
    Named(
        AddLabel(this,
                 QStringLiteral("時刻は日本標準時。高度は大気差を含む見かけの高度（気圧は標高の標準大気、気温 10 ℃）。"
                                "ずれは方位の差×cos 高度、重なりは天体の円盤が山頂にかかる時"),
                 240, 6630, 10140, 540),
        "lblNote");
    cmdClose = Named(AddButton(this, QStringLiteral("閉じる(&C)"), 8880, 5955, 1500, 420), "cmdClose");
    for (QPushButton* button : {cmdSearch, cmdClose})
        button->setAutoDefault(false);
    cmdSearch->setDefault(true);  // Enter in a field searches; Esc closes the window

    QWidget* order[]
        = {cboTarget, optYear, spnYear, optRange, dtFrom, dtTo, cboBody, cboEvent, cmdSearch, lstCrossings, cmdClose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cboTarget, &QComboBox::currentIndexChanged, this, &AlignmentWindow::showTarget);
    // Typing a year or a date chooses how the days are given.
    connect(spnYear, &QSpinBox::valueChanged, optYear, [this] { optYear->setChecked(true); });
    for (QDateEdit* date : {dtFrom, dtTo})
        connect(date, &QDateEdit::dateChanged, optRange, [this] { optRange->setChecked(true); });
    connect(cmdSearch, &QPushButton::clicked, this, &AlignmentWindow::search);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void AlignmentWindow::showTarget()
{
    if (cboTarget->currentIndex() < 0) {
        lblTarget->clear();
        return;
    }
    const std::optional<AlignTarget> target = TargetOfPoint(table_, cboTarget->currentData().toInt(), draw_.heights);
    lblTarget->setText(target ? QStringLiteral("方位 %1°　仰角 %2°")
                                    .arg(FixedForm(target->azimuth_deg, alignDegreeDecimals),
                                         FixedForm(target->altitude_deg, alignDegreeDecimals))
                              : QString());
}

void AlignmentWindow::search()
{
    if (searching_)
        return;  // a click heard while the search lets the windows repaint
    const std::optional<AlignTarget> target = cboTarget->currentIndex() < 0
        ? std::nullopt
        : TargetOfPoint(table_, cboTarget->currentData().toInt(), draw_.heights);
    if (!target) {
        ShowRefusal(this, QStringLiteral("対象となる山がありません"));
        return;
    }
    if (!IsSiteElevation(draw_.heights.viewpointElevation_m)) {
        ShowRefusal(this, SiteElevationRefusal());
        return;
    }
    AlignRequest request;
    request.site = {draw_.parameters.viewpoint.latitude_deg, draw_.parameters.viewpoint.longitude_deg,
                    draw_.parameters.viewpointElevation_m};
    request.atmosphere = {StandardPressure_hPa(request.site.elevation_m), defaultTemperature_C};
    request.target = *target;
    if (optYear->isChecked()) {
        request.firstDay = QDate(spnYear->value(), 1, 1);
        request.lastDay = QDate(spnYear->value(), 12, 31);
    } else {
        request.firstDay = dtFrom->date();
        request.lastDay = dtTo->date();
        if (request.lastDay < request.firstDay) {
            ShowRefusal(this, QStringLiteral("終わりの日付が始めの日付より前です"));
            dtTo->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (request.lastDay >= request.firstDay.addYears(longestAlignRange_years)) {
            ShowRefusal(this, QStringLiteral("期間は %1 年以内にして下さい").arg(longestAlignRange_years));
            dtTo->setFocus(Qt::OtherFocusReason);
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

    std::vector<ListTable::Row> rows;
    rows.reserve(result.rows.size());
    for (int i = 0; i < result.rows.size(); ++i)
        rows.push_back(RowOf(i, result.rows[i]));
    lstCrossings->setRows(rows);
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
