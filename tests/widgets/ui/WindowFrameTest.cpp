#include "ui/WindowFrame.h"

#include "PanoramaFixture.h"
#include "app/MainWindowTesting.h"

#include <QLabel>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ClientCase {
    const char* what;
    QSize frame;
    QSize controls;
    QSize client;
};

TEST(ClientSizeFor, TheFrameLeavesTheClientUnlessItWouldClipAControl)
{
    const QSize outer(357, 275);
    const int margin = 16;
    const ClientCase cases[] = {
        {"no frame known", {0, 0}, {345, 251}, {357, 275}},
        {"a thin frame and a title bar", {2, 21}, {345, 251}, {355, 254}},
        {"controls that just fit", {2, 24}, {345, 251}, {355, 251}},
        {"a title bar too tall: the client grows with the margin", {2, 25}, {345, 251}, {355, 251 + margin}},
        {"a frame too wide", {14, 0}, {345, 251}, {345 + margin, 275}},
    };
    for (const ClientCase& c : cases)
        EXPECT_EQ(ClientSizeFor(outer, c.frame, c.controls, margin), c.client) << c.what;
}

// Every named control of `window` lies whole inside its container and inside the window.
void ExpectNoControlClipped(QWidget* window, const char* which)
{
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || control->isWindow() || control->isHidden())
            continue;
        const std::string name = std::string(which) + " " + control->objectName().toStdString();
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry())) << name;
        EXPECT_TRUE(window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), control->size()))) << name;
    }
}

// With the frame the platform tells, each window's outer rectangle is its laid-out size.
class WindowSizes : public MainWindowTest {
protected:
    // Runs `command` and measures the modal window it shows before closing it.
    void measure(const char* which, QSize laidOut_px, const std::function<void()>& command)
    {
        bool seen = false;
        WhenModalShows([&](QWidget* modal) {
            seen = true;
            EXPECT_EQ(modal->frameGeometry().size(), laidOut_px) << which;
            EXPECT_EQ(modal->minimumSize(), modal->maximumSize()) << which << " has a fixed size";
            ExpectNoControlClipped(modal, which);
            modal->close();
        });
        command();
        EXPECT_TRUE(seen) << which;
        ASSERT_TRUE(focusBackIn("Text1"));
    }
};

TEST_F(WindowSizes, EveryWindowHasItsLaidOutOuterSizeAndNoControlIsClipped)
{
    // 10860 twips wide; taller than its 6405 twips so that the menu bar leaves the usage hint whole.
    EXPECT_EQ(window->frameGeometry().width(), 724);
    EXPECT_EQ(window->centralWidget()->height(), 420);
    EXPECT_GE(window->frameGeometry().height(), 427);
    ExpectNoControlClipped(window.get(), "Form1");

    measure("Form2", {357, 275}, [&] { trigger("MNUAA"); });
    measure("frmFO", {552, 304}, [&] { trigger("MNUFO"); });
    measure("frmFA", {552, 304}, [&] { trigger("MNUFA"); });
    openData(QStringLiteral("fixture.kzd"), fixture::lines);
    trigger("MNUDE");
    measure("Form3", {242, 299}, [&] { clickPicture(Qt::RightButton, 5561, 1392); });
}

}  // namespace
