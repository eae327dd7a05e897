/*
 * Checks how a Form3 window turns a PointRecord into label texts, holds its outer size and ends
 * its modal run. The table-driven cases each build a new window, change a default record through a
 * setter, fill the window and read back one label. The remaining tests cover a second fill of the
 * same window, size arithmetic for several frames, and a modal session driven by a callback. Each
 * test creates its own window, so no state passes between them.
 */
#include "dialogs/Form3.h"

#include "ui/WindowFrame.h"

#include "FindControl.h"
#include "ModalAnswer.h"
#include "QStringPrinter.h"
#include "data/PointTable.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FillCase {
    const char* what;
    // Runs on a default PointRecord, so a case states just the value it is about.
    std::function<void(PointRecord&)> set;
    const char* label;
    const char16_t* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FillCase's namespace;
// otherwise failures would not show the case by its description.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.what; }

class FillCases : public ::testing::TestWithParam<FillCase> { };

TEST_P(FillCases, EachValueGoesToItsLabelInItsTextForm)
{
    Form3 window(nullptr);
    PointRecord point;
    GetParam().set(point);
    window.fill(point);
    EXPECT_EQ(Find<QLabel>(&window, GetParam().label)->text(), QString::fromUtf16(GetParam().shown)) << GetParam().what;
}

// The float nearest 139.12345 is about 139.12344, so seven significant digits give 139.1234.
// Height -12.5 must give -13: halves go away from zero, where rounding to even would give -12.
INSTANTIATE_TEST_SUITE_P(
    Values, FillCases,
    ::testing::Values(
        FillCase{"name with its ending blank", [](PointRecord& p) { p.pointName = QStringLiteral("山頂Ａ "); },
                 "Label2", u"山頂Ａ "},
        FillCase{"latitude", [](PointRecord& p) { p.latText = 35.12345f; }, "Label4", u"35.12345"},
        FillCase{"longitude keeps 7 digits", [](PointRecord& p) { p.lonText = 139.12345f; }, "Label6", u"139.1234"},
        FillCase{"whole elevation", [](PointRecord& p) { p.elevation = 1234; }, "Label8", u"1234"},
        FillCase{"elevation keeps 15 digits", [](PointRecord& p) { p.elevation = 1234.56789012345; }, "Label8",
                 u"1234.56789012345"},
        FillCase{"whole azimuth keeps its point", [](PointRecord& p) { p.azimuth = 90; }, "Label10", u"90."},
        FillCase{"azimuth below one", [](PointRecord& p) { p.azimuth = 0.5; }, "Label10", u".5"},
        FillCase{"azimuth to four decimals", [](PointRecord& p) { p.azimuth = 131.20515; }, "Label10", u"131.2052"},
        FillCase{"distance in whole metres", [](PointRecord& p) { p.distanceM = 32217.474f; }, "Label12", u"32217"},
        FillCase{"distance rounds half up", [](PointRecord& p) { p.distanceM = 499.5f; }, "Label12", u"500"},
        FillCase{"height rounding to 0 is empty", [](PointRecord& p) { p.apparentHeight = 0.4; }, "Label14", u""},
        FillCase{"negative height", [](PointRecord& p) { p.apparentHeight = -12.5; }, "Label14", u"-13"},
        FillCase{"height in whole metres", [](PointRecord& p) { p.apparentHeight = 1310.49; }, "Label14", u"1310"}));

TEST(Form3, FillingAgainReplacesEveryValue)
{
    Form3 window(nullptr);
    PointRecord first;
    first.pointName = QStringLiteral("山Ａ ");
    first.latText = 35.2f;
    first.lonText = 139.1f;
    first.elevation = 1500;
    first.azimuth = 284.5;
    first.distanceM = 16000;
    first.apparentHeight = 850;
    window.fill(first);
    // The default record must overwrite the first one's texts: a label skipped for a zero value
    // would still show, say, 850.
    window.fill(PointRecord{});
    const char* zeros[] = {"Label4", "Label6", "Label8"};
    for (const char* name : zeros)
        EXPECT_EQ(Find<QLabel>(&window, name)->text(), QStringLiteral("0")) << name;
    // QString() compares equal to any empty string, null or not.
    EXPECT_EQ(Find<QLabel>(&window, "Label2")->text(), QString());
    EXPECT_EQ(Find<QLabel>(&window, "Label10")->text(), QStringLiteral("."));
    EXPECT_EQ(Find<QLabel>(&window, "Label12")->text(), QString());
    EXPECT_EQ(Find<QLabel>(&window, "Label14")->text(), QString());
}

TEST(Form3, KeepsItsLaidOutOuterSizeUnderTheTitleBarsOfCommonFrames)
{
    const Form3 window(nullptr);
    // Without a hint of its own the window would need its frames whole, 284 pixels down.
    ASSERT_TRUE(window.minimumSizeHint().isValid());
    const QSize outer(242, 299);  // 3630 × 4485 twips
    // No frame, thin ones, and a title bar as tall as the labels allow: only the frames' empty edges go under it.
    for (const QSize frame : {QSize(0, 0), QSize(2, 20), QSize(2, 24), QSize(4, 28)}) {
        // For the 4 by 28 frame the client must come out as 238 by 271 to make 242 by 299 again.
        const QSize client = ClientSizeFor(outer, frame, window.minimumSizeHint(), 14);
        EXPECT_EQ(client + frame, outer) << frame.width() << "×" << frame.height();
    }
}

TEST(Form3, OnlyItsCloseCommandEndsIt)
{
    Form3 window(nullptr);
    bool stayedAfterEsc = false;
    // Registered before exec(), which blocks until the window closes.
    WhenModalShows([&](QWidget* modal) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        QTest::keyClick(modal, Qt::Key_Escape);
        // Read before close(), which hides the window in either case.
        stayedAfterEsc = modal->isVisible();
        // Ends exec() if Escape has not; without it the test would hang.
        modal->close();
    });
    window.exec();
    EXPECT_TRUE(stayedAfterEsc);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
