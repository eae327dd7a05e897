// Every window the program opens lies on the screen's available area: where
// its layout puts it when that fits, else moved in, never resized. Run
// also on screens of 1024 × 768 and 1366 × 768 (see tests/CMakeLists.txt),
// where the analysis windows below the main one are moved up.

#include "analysis/AlignmentWindow.h"
#include "analysis/AnalysisTesting.h"
#include "analysis/DataCheckWindow.h"
#include "analysis/PhotoOverlayWindow.h"
#include "analysis/VisibilityWindow.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct FitCase {
    const char* what;
    QRect outer;
    QPoint at;
};

TEST(FitOnScreen, MovesAWindowInOnlyAsFarAsItLeavesTheArea)
{
    const QRect available(0, 0, 1024, 740);  // a panel takes the bottom 28 pixels
    const FitCase cases[] = {
        {"inside: where it is", {40, 92, 724, 430}, {40, 92}},
        {"the visibility window beyond the right edge", {544, 92, 648, 460}, {376, 92}},
        {"beyond the bottom", {60, 400, 700, 520}, {60, 220}},
        {"beyond the left and the top", {-30, -10, 300, 200}, {0, 0}},
        {"wider than the area: its left edge on the screen", {200, 50, 1300, 300}, {0, 50}},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(FitOnScreen(c.outer, available), c.at) << c.what;
    EXPECT_EQ(FitOnScreen({544, 92, 648, 460}, QRect(0, 0, 1366, 740)), QPoint(544, 92)) << "a wider screen";
    EXPECT_EQ(FitOnScreen({544, 92, 648, 460}, QRect(100, 0, 1024, 768)), QPoint(476, 92)) << "a second screen";
}

struct ClientCase {
    const char* what;
    QRect available;
    QSize client;
};

TEST(ClientSizeOnScreen, TakesTheWantedSizeOrWhatTheAreaLeavesButNeverLessThanTheMinimum)
{
    const QSize wanted(1200, 760);
    const QSize frame(10, 34);
    const QSize minimum(700, 400);
    const ClientCase cases[] = {
        {"a large screen: as wanted", {0, 0, 1920, 1050}, {1200, 760}},
        {"1024 × 740: narrower, as high as wanted", {0, 0, 1024, 740}, {1014, 706}},
        {"1366 × 740: as wide as wanted, lower", {0, 0, 1366, 740}, {1200, 706}},
        {"smaller than the minimum: the minimum", {0, 0, 640, 380}, {700, 400}},
        {"no screen known: as wanted", {}, {1200, 760}},
    };
    for (const ClientCase& c : cases)
        EXPECT_EQ(ClientSizeOnScreen(wanted, frame, minimum, c.available), c.client) << c.what;
}

class WindowsOnScreen : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        available = window->screen()->availableGeometry();
        // The run on a screen of a given size says which; the others run on the platform's own.
        if (const QByteArray wanted = qgetenv("KZPANO_TEST_SCREEN"); !wanted.isEmpty()) {
            ASSERT_EQ(QString::number(available.width()) + u'x' + QString::number(available.height()),
                      QString::fromLatin1(wanted));
        }
    }

    // The window a command shows, measured once it is framed, then closed.
    void expectOnScreen(const char* which, const OuterRect_twips& laidOut, const std::function<void()>& command)
    {
        bool seen = false;
        WhenModalShows([&](QWidget* modal) {
            seen = true;
            QTest::qWait(20);  // the frame's correction comes a moment after the show
            expectPlaced(which, modal, laidOut);
            modal->close();
        });
        command();
        EXPECT_TRUE(seen) << which;
    }

    // An analysis window, which stays open beside the main one.
    template <typename Window> void expectToolOnScreen(const char* which, const OuterRect_twips& laidOut, const char* item)
    {
        Window* shown = shownAfter<Window>(item);
        ASSERT_TRUE(shown) << which;
        QTest::qWait(20);
        expectPlaced(which, shown, laidOut);
        shown->close();
    }

    void expectPlaced(const char* which, QWidget* shown, const OuterRect_twips& laidOut) const
    {
        const QRect frame = shown->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << which << " at " << frame.x() << "," << frame.y() << " "
                                               << frame.width() << "×" << frame.height();
        const QRect wanted(TwipPosition(laidOut.left, laidOut.top), frame.size());
        if (available.contains(wanted)) {
            EXPECT_EQ(frame.topLeft(), wanted.topLeft()) << which << " stays where its layout puts it";
        }
        EXPECT_GE(frame.width(), TwipsToPixels(laidOut.width)) << which << " is not shrunk";
    }

    /// The photo window over the drawn sample, its photo chosen in its open dialog.
    PhotoOverlayWindow* openPhoto()
    {
        QImage photo(600, 400, QImage::Format_RGB32);
        photo.fill(QColor(150, 190, 230));
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        EXPECT_TRUE(photo.save(&bytes, "PNG"));
        files.writeBytes(QStringLiteral("photo.png"), bytes.data());
        WhenModalShows([](QWidget* modal) {
            Find<QLineEdit>(modal, "txtFileName")->setText(QStringLiteral("photo.png"));
            Find<QPushButton>(modal, "cmdOK")->click();
        });
        trigger("MNUKP");
        auto* shown = window->findChild<PhotoOverlayWindow*>();
        if (!shown || !QTest::qWaitForWindowExposed(shown))
            return nullptr;
        return shown;
    }

    QRect available;
};

TEST_F(WindowsOnScreen, EveryWindowOpensOnTheScreenAndWhereItsLayoutPutsItWhenThatFits)
{
    QTest::qWait(20);
    expectPlaced("Form1", window.get(), {600, 1380, 10860, 6405});
    expectOnScreen("Form2", {1095, 1575, 5355, 4125}, [&] { trigger("MNUAA"); });
    expectOnScreen("frmFO", {1065, 1860, 8280, 4560}, [&] { trigger("MNUFO"); });
    expectOnScreen("frmFA", {1065, 1875, 8280, 4560}, [&] { trigger("MNUFA"); });
    expectOnScreen("frmFI", {1065, 1860, 8280, 4560}, [&] { trigger("MNUFI"); });
    drawSample(QStringLiteral("takao-fuji.kzd"));
    expectOnScreen("Form3", {8160, 1095, 3630, 4485}, [&] { clickPicture(Qt::RightButton, 3950, 700); });
    expectToolOnScreen<VisibilityWindow>("見え方の判定", {600, 7860, 10920, 6900}, "MNUKV");
    expectToolOnScreen<AlignmentWindow>("太陽・月の重なり", {900, 7860, 10620, 7800}, "MNUKS");
    expectToolOnScreen<DataCheckWindow>("データの点検", {1200, 7860, 10620, 7440}, "MNUKC");
    expectOnScreen("frmFX", {1065, 1875, 8280, 4560}, [&] { trigger("MNUKX"); });
}

// Resizable and without a laid-out place, it keeps its first size where that fits and
// takes what the screen leaves where it does not.
TEST_F(WindowsOnScreen, ThePhotoWindowOpensOnTheScreenAtItsFirstSizeOrWhatTheScreenLeaves)
{
    drawSample(QStringLiteral("takao-fuji.kzd"));
    PhotoOverlayWindow* shown = openPhoto();
    ASSERT_TRUE(shown);
    QTest::qWait(20);
    const QRect frame = shown->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << "at " << frame.x() << "," << frame.y() << " " << frame.width() << "×"
                                           << frame.height();
    const QSize firstSize(1200, 760);
    const QSize border = frame.size() - shown->size();
    EXPECT_EQ(shown->width(), std::min(firstSize.width(), available.width() - border.width()));
    EXPECT_EQ(shown->height(), std::min(firstSize.height(), available.height() - border.height()));
    shown->close();
}

}  // namespace
