// The window "太陽・月の重なり" against kzpano-align, its refusals, and a long
// search cancelled.

#include "AnalysisTesting.h"

#include "QStringPrinter.h"
#include "analysis/AlignmentWindow.h"
#include "command/CommandTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString takao = QStringLiteral("takao-fuji.kzd");

// The list's columns.
enum Column { Date, Time, BodyColumn, Event, Azimuth, Altitude, Offset, Semidiameter, Hit, Illuminated };

// What the window shows for the command's words.
QString BodyWord(const QString& body) { return body == u"sun" ? QStringLiteral("太陽") : QStringLiteral("月"); }
QString EventWord(const QString& body, const QString& event)
{
    if (body == u"sun")
        return event == u"rise" ? QStringLiteral("日の出") : QStringLiteral("日の入り");
    return event == u"rise" ? QStringLiteral("月の出") : QStringLiteral("月の入り");
}

// A search as the user sets it up in the window, and as the command is called for it.
struct Search {
    int target;
    std::optional<int> year;  ///< else the dates
    QDate from, to;
    int bodyEntry;   ///< 0 太陽, 1 月, 2 両方
    int eventEntry;  ///< 0 出, 1 入り, 2 両方
    QStringList commandOptions;
};

void Fill(AlignmentWindow* shown, const Search& s)
{
    auto* target = Find<QComboBox>(shown, "cboTarget");
    target->setCurrentIndex(target->findData(s.target));
    if (s.year) {
        Find<QSpinBox>(shown, "spnYear")->setValue(*s.year);
        Find<QRadioButton>(shown, "optYear")->setChecked(true);
    } else {
        Find<QLineEdit>(shown, "txtFrom")->setText(s.from.toString(Qt::ISODate));
        Find<QLineEdit>(shown, "txtTo")->setText(s.to.toString(Qt::ISODate));
        Find<QRadioButton>(shown, "optRange")->setChecked(true);
    }
    Find<QComboBox>(shown, "cboBody")->setCurrentIndex(s.bodyEntry);
    Find<QComboBox>(shown, "cboEvent")->setCurrentIndex(s.eventEntry);
}

class AlignmentWindowTest : public AnalysisTest { };

TEST_F(AlignmentWindowTest, ListsTheCrossingsKzpanoAlignFindsForEachSearch)
{
    drawSample(takao);
    const QString body = QStringLiteral("--body"), event = QStringLiteral("--event");
    const Search searches[] = {
        {6,
         std::nullopt,
         QDate(2026, 12, 16),
         QDate(2026, 12, 27),
         0,
         1,
         {QStringLiteral("--from"), QStringLiteral("2026-12-16"), QStringLiteral("--to"), QStringLiteral("2026-12-27"),
          body, QStringLiteral("sun"), event, QStringLiteral("set")}},
        {6, 2026, {}, {}, 2, 2, {QStringLiteral("--year"), QStringLiteral("2026")}},
        {0,
         std::nullopt,
         QDate(2026, 3, 1),
         QDate(2026, 8, 31),
         1,
         0,
         {QStringLiteral("--from"), QStringLiteral("2026-03-01"), QStringLiteral("--to"), QStringLiteral("2026-08-31"),
          body, QStringLiteral("moon"), event, QStringLiteral("rise")}},
    };
    inWindow<AlignmentWindow>("MNUKS", [&](AlignmentWindow* shown) {
        EXPECT_EQ(Find<QComboBox>(shown, "cboTarget")->currentText(), QStringLiteral("6 剣ヶ峰"))
            << "the highest target comes first";
        auto* list = Find<AnalysisList>(shown, "lstCrossings");
        for (const Search& s : searches) {
            SCOPED_TRACE(s.commandOptions.join(u' ').toStdString());
            Fill(shown, s);
            Find<QPushButton>(shown, "cmdSearch")->click();
            const CommandRun run
                = RunBinary(QStringLiteral("kzpano-align"),
                            QStringList{samplePath(takao), QStringLiteral("--target"), QString::number(s.target)}
                                + s.commandOptions);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            QStringList expected = CsvRows(run.out);
            expected.removeFirst();
            const QList<QStringList> rows = RowsOf(list);
            ASSERT_EQ(rows.size(), expected.size());
            int hits = 0;
            for (int i = 0; i < rows.size(); ++i) {
                const QStringList e = expected[i].split(u',');
                const QStringList shownRow = {e[0],
                                              e[1],
                                              BodyWord(e[2]),
                                              EventWord(e[2], e[3]),
                                              e[4],
                                              e[5],
                                              e[8],
                                              e[9],
                                              e[10] == u"yes" ? QStringLiteral("○") : QString(),
                                              e[11]};
                EXPECT_EQ(rows[i], shownRow) << "row " << i;
                hits += e[10] == u"yes";
            }
            EXPECT_TRUE(Find<QLabel>(shown, "lblStatus")
                            ->text()
                            .startsWith(QStringLiteral("%1 件（重なり %2 件）").arg(expected.size()).arg(hits)));
        }
        ClickHeader(list, Offset);
        const QStringList offsets = ColumnOf(list, Offset);
        EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end(), [](const QString& a, const QString& b) {
            return a.toDouble() < b.toDouble();
        })) << "sorted by the offset's value";
    });
}

TEST_F(AlignmentWindowTest, RefusesAnEndBeforeTheStartAndARangeOfAHundredYears)
{
    drawSample(takao);
    const struct {
        QDate from, to;
        const char16_t* message;
    } cases[] = {
        {QDate(2026, 5, 2), QDate(2026, 5, 1), u"終わりの日付が始めの日付より前です"},
        {QDate(1950, 1, 1), QDate(2050, 1, 1), u"期間は 100 年以内にして下さい"},
    };
    inWindow<AlignmentWindow>("MNUKS", [&](AlignmentWindow* shown) {
        for (const auto& c : cases) {
            Fill(shown, {6, std::nullopt, c.from, c.to, 2, 2, {}});
            SeenMessage refusal;
            AnswerNextMessage(refusal);
            Find<QPushButton>(shown, "cmdSearch")->click();
            EXPECT_EQ(refusal.text, QString::fromUtf16(c.message));
            EXPECT_EQ(refusal.title, QStringLiteral("エラーメッセージ"));
            EXPECT_EQ(Find<AnalysisList>(shown, "lstCrossings")->shownRows(), 0) << "nothing searched";
        }
    });
}

TEST_F(AlignmentWindowTest, RefusesAViewpointBeyondTheStandardAtmosphereAsTheCommandDoes)
{
    drawSample(takao);
    for (const char* elevation : {"9000.1", "-500.1"}) {
        field("Text3")->setText(QString::fromLatin1(elevation));
        trigger("MNUDE");
        const CommandRun command = RunBinary(QStringLiteral("kzpano-align"),
                                             {samplePath(takao), QStringLiteral("--viewpoint"), field("Text1")->text(),
                                              field("Text2")->text(), QString::fromLatin1(elevation),
                                              QStringLiteral("--target"), QStringLiteral("6")});
        ASSERT_EQ(command.exitCode, 1) << elevation;
        const bool came = inWindow<AlignmentWindow>("MNUKS", [&](AlignmentWindow* shown) {
            Fill(shown, {6, 2026, {}, {}, 2, 2, {}});
            SeenMessage refusal;
            AnswerNextMessage(refusal);
            Find<QPushButton>(shown, "cmdSearch")->click();
            EXPECT_EQ(QStringLiteral("kzpano-align: ") + refusal.text + u'\n', command.err) << elevation;
            EXPECT_EQ(Find<AnalysisList>(shown, "lstCrossings")->shownRows(), 0) << "nothing searched";
        });
        EXPECT_TRUE(came) << elevation;
    }
}

// What the search's progress dialog showed before its cancel button was pressed.
struct SeenProgress {
    bool shown = false;
    QString title;
    QString label;
    QString cancel;
    bool stopWaiting = false;  ///< set when the test has no more use for the dialog
};

// Once a progress dialog is the modal window, notes it and presses its cancel button.
void CancelProgressOnceItShows(const std::shared_ptr<SeenProgress>& seen, int pollsLeft)
{
    QTimer::singleShot(10, [seen, pollsLeft] {
        if (seen->stopWaiting)
            return;
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!progress) {
            if (pollsLeft > 0)
                CancelProgressOnceItShows(seen, pollsLeft - 1);
            return;
        }
        auto* cancel = progress->findChild<QPushButton*>();
        *seen = {true, progress->windowTitle(), progress->labelText(), cancel ? cancel->text() : QString(), true};
        if (cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
}

TEST_F(AlignmentWindowTest, ALongSearchShowsItsProgressAndItsCancelKeepsWhatWasFound)
{
    drawSample(takao);
    auto seen = std::make_shared<SeenProgress>();
    inWindow<AlignmentWindow>("MNUKS", [&](AlignmentWindow* shown) {
        Fill(shown, {6, std::nullopt, QDate(1900, 1, 1), QDate(1999, 12, 31), 2, 2, {}});
        CancelProgressOnceItShows(seen, 1000);
        Find<QPushButton>(shown, "cmdSearch")->click();
        ASSERT_TRUE(seen->shown) << "a century's search shows its progress";
        EXPECT_EQ(seen->title, QStringLiteral("太陽・月の重なり"));
        EXPECT_EQ(seen->label, QStringLiteral("太陽と月の位置を計算しています"));
        EXPECT_EQ(seen->cancel, QStringLiteral("ｷｬﾝｾﾙ"));
        EXPECT_TRUE(shown->isVisible()) << "the window stays";
        EXPECT_TRUE(Find<QLabel>(shown, "lblStatus")->text().startsWith(QStringLiteral("検索を中止しました")));
        const QStringList dates = ColumnOf(Find<AnalysisList>(shown, "lstCrossings"), Date);
        ASSERT_FALSE(dates.isEmpty()) << "what was found before the cancel is listed";
        EXPECT_LT(dates.last(), QStringLiteral("1990-01-01")) << "the search stopped long before its end";

        // The window searches again as before.
        Fill(shown, {6, std::nullopt, QDate(2026, 12, 16), QDate(2026, 12, 27), 0, 1, {}});
        Find<QPushButton>(shown, "cmdSearch")->click();
        EXPECT_EQ(Find<AnalysisList>(shown, "lstCrossings")->shownRows(), 12);
    });
    seen->stopWaiting = true;  // a dialog that never came must not be cancelled in a later test
    EXPECT_TRUE(focusBackIn("Text1"));
}

}  // namespace

namespace {

TEST_F(AlignmentWindowTest, ADateIsTakenAsItIsTypedInOneTabStopEach)
{
    drawSample(takao);
    auto* shown = shownAfter<AlignmentWindow>("MNUKS");
    ASSERT_NE(shown, nullptr);
    auto* from = Find<QLineEdit>(shown, "txtFrom");
    auto* to = Find<QLineEdit>(shown, "txtTo");
    const struct {
        const char* typed;
        const char* taken;
    } cases[] = {
        {"20000101", "2000-01-01"},    // the digits alone
        {"2000-01-01", "2000-01-01"},  // with the hyphens typed too
        {"21001231", "2100-12-31"},    // a year past this one, as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        for (QLineEdit* field : {from, to}) {
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(c.taken));
        }
    }
    EXPECT_TRUE(Find<QRadioButton>(shown, "optRange")->isChecked()) << "typing a date chooses the dates";

    // One Tab stop each: from the start date to the end date, then on to the body.
    from->setFocus(Qt::TabFocusReason);
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), to);
    QTest::keyClick(to, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find<QComboBox>(shown, "cboBody"));

    // Searched as typed: a fortnight of sunsets on 剣ヶ峰, as kzpano-align lists them.
    from->setText(QStringLiteral("2026-12-16"));
    to->setText(QStringLiteral("2026-12-27"));
    Find<QComboBox>(shown, "cboBody")->setCurrentIndex(0);
    Find<QComboBox>(shown, "cboEvent")->setCurrentIndex(1);
    Find<QPushButton>(shown, "cmdSearch")->click();
    EXPECT_EQ(Find<AnalysisList>(shown, "lstCrossings")->shownRows(), 12);
    shown->close();
}

TEST_F(AlignmentWindowTest, ADateThatIsNoneOrOutsideTheRangeIsRefusedAndNothingIsSearched)
{
    drawSample(takao);
    const QString refusal = QStringLiteral("日付は 0100-01-01～9999-12-31 の範囲で、年-月-日の形に入れて下さい");
    const struct {
        const char* from;
        const char* to;
        const char* refusedIn;
    } cases[] = {
        {"0099-12-31", "2026-01-01", "txtFrom"},  // before the first year
        {"2026-02-30", "2026-03-01", "txtFrom"},  // no such day
        {"2026-01-01", "2026-13-01", "txtTo"},    // no such month
        {"2026-01-01", "2026-01", "txtTo"},       // not typed to its end
    };
    inWindow<AlignmentWindow>("MNUKS", [&](AlignmentWindow* shown) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.from) + " " + c.to);
            Find<QLineEdit>(shown, "txtFrom")->setText(QString::fromLatin1(c.from));
            Find<QLineEdit>(shown, "txtTo")->setText(QString::fromLatin1(c.to));
            Find<QRadioButton>(shown, "optRange")->setChecked(true);
            SeenMessage seen;
            AnswerNextMessage(seen);
            Find<QPushButton>(shown, "cmdSearch")->click();
            EXPECT_EQ(seen.text, refusal);
            EXPECT_EQ(seen.title, QStringLiteral("エラーメッセージ"));
            EXPECT_EQ(Find<AnalysisList>(shown, "lstCrossings")->shownRows(), 0) << "nothing searched";
            EXPECT_EQ(shown->focusWidget(), Find<QLineEdit>(shown, c.refusedIn)) << "back in the field";
        }
    });
}

}  // namespace
