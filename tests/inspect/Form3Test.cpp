#include "inspect/Form3.h"

#include "ModalAnswer.h"
#include "QStringPrinter.h"
#include "data/PointTable.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FillCase {
    const char* what;
    std::function<void(PointRecord&)> set;
    QLabel* Form3::*label;
    const char16_t* shown;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.what; }

class FillCases : public ::testing::TestWithParam<FillCase> { };

TEST_P(FillCases, EachValueGoesToItsLabelInItsTextForm)
{
    Form3 window(nullptr);
    PointRecord point;
    GetParam().set(point);
    window.fill(point);
    EXPECT_EQ((window.*GetParam().label)->text(), QString::fromUtf16(GetParam().shown)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Values, FillCases,
    ::testing::Values(
        FillCase{"name with its ending blank", [](PointRecord& p) { p.pointName = QStringLiteral("山頂Ａ "); },
                 &Form3::Label2, u"山頂Ａ "},
        FillCase{"latitude", [](PointRecord& p) { p.latText = 35.12345f; }, &Form3::Label4, u"35.12345"},
        FillCase{"longitude keeps 7 digits", [](PointRecord& p) { p.lonText = 139.12345f; }, &Form3::Label6,
                 u"139.1234"},
        FillCase{"whole elevation", [](PointRecord& p) { p.elevation = 1234; }, &Form3::Label8, u"1234"},
        FillCase{"elevation keeps 15 digits", [](PointRecord& p) { p.elevation = 1234.56789012345; }, &Form3::Label8,
                 u"1234.56789012345"},
        FillCase{"whole azimuth keeps its point", [](PointRecord& p) { p.azimuth = 90; }, &Form3::Label10, u"90."},
        FillCase{"azimuth below one", [](PointRecord& p) { p.azimuth = 0.5; }, &Form3::Label10, u".5"},
        FillCase{"azimuth to four decimals", [](PointRecord& p) { p.azimuth = 131.20515; }, &Form3::Label10,
                 u"131.2052"},
        FillCase{"distance in whole metres", [](PointRecord& p) { p.distanceM = 32217.474f; }, &Form3::Label12,
                 u"32217"},
        FillCase{"distance rounds half up", [](PointRecord& p) { p.distanceM = 499.5f; }, &Form3::Label12, u"500"},
        FillCase{"height rounding to 0 is empty", [](PointRecord& p) { p.apparentHeight = 0.4; }, &Form3::Label14, u""},
        FillCase{"negative height", [](PointRecord& p) { p.apparentHeight = -12.5; }, &Form3::Label14, u"-13"},
        FillCase{"height in whole metres", [](PointRecord& p) { p.apparentHeight = 1310.49; }, &Form3::Label14,
                 u"1310"}));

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
    window.fill(PointRecord{});
    for (QLabel* label : {window.Label4, window.Label6, window.Label8})
        EXPECT_EQ(label->text(), QStringLiteral("0"));
    EXPECT_EQ(window.Label2->text(), QString());
    EXPECT_EQ(window.Label10->text(), QStringLiteral("."));
    EXPECT_EQ(window.Label12->text(), QString());
    EXPECT_EQ(window.Label14->text(), QString());
}

struct CaptionCase {
    const char* name;
    const char* frame;
    const char16_t* caption;
    bool blue;
};

TEST(Form3, CaptionsSitInTheirFramesBlueOrBlackWithTheirDesignTexts)
{
    const CaptionCase cases[] = {
        {"Label1", "Frame1", u"名　　　称", true},  {"Label2", "Frame1", u"Label2", false},
        {"Label3", "Frame1", u"緯　　　度", true},  {"Label4", "Frame1", u"Label4", false},
        {"Label5", "Frame1", u"経　　　度", true},  {"Label6", "Frame1", u"Label6", false},
        {"Label7", "Frame1", u"標　　　高", true},  {"Label8", "Frame1", u"Label8", false},
        {"Label16", "Frame1", u"m", false},         {"Label9", "Frame2", u"方　　　位", true},
        {"Label10", "Frame2", u"Label10", false},   {"Label11", "Frame2", u"距　　　離", true},
        {"Label12", "Frame2", u"Label12", false},   {"Label17", "Frame2", u"m", false},
        {"Label13", "Frame2", u"見掛の高さ", true}, {"Label14", "Frame2", u"Label14", false},
        {"Label15", "Frame2", u"m", false},
    };
    Form3 window(nullptr);
    for (const CaptionCase& c : cases) {
        auto* label = window.findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->text(), QString::fromUtf16(c.caption)) << c.name;
        EXPECT_EQ(label->parentWidget()->objectName(), QString::fromLatin1(c.frame)) << c.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.blue ? QColor(0, 0, 255) : QColor(0, 0, 0)) << c.name;
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(192, 192, 192)) << c.name;
    }
    EXPECT_EQ(window.findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), QStringLiteral("入力データ"));
    EXPECT_EQ(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->title(), QStringLiteral("計算結果"));
}

TEST(Form3, IsAFixedGreyWindowThatOnlyItsCloseCommandEnds)
{
    Form3 window(nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("計算結果の表示"));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(192, 192, 192));

    bool stayedAfterEsc = false;
    WhenModalShows([&](QWidget* modal) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        QTest::keyClick(modal, Qt::Key_Escape);
        stayedAfterEsc = modal->isVisible();
        modal->close();
    });
    window.exec();
    EXPECT_TRUE(stayedAfterEsc);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
