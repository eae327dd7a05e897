#include "painting/PanoramaPainter.h"

#include "layout/PanoramaGeometry.h"
#include "ui/Fonts.h"
#include "ui/PictureBox.h"
#include "layout/Twips.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor background(255, 255, 224);

class PanoramaPainterTest : public ::testing::Test {
protected:
    // Paints the panorama of the table as the draw command does.
    const QImage& paint(double zoomFactor)
    {
        PaintPanorama(picture.canvas(), LayOutPanorama(*table, zoomFactor));
        return picture.image();
    }

    void place(int number, double azimuth_deg, double apparentHeight_m)
    {
        (*table)[number].distanceKm = 10;
        (*table)[number].azimuth = azimuth_deg;
        (*table)[number].apparentHeight = apparentHeight_m;
    }

    std::unique_ptr<PointTable> table = std::make_unique<PointTable>();
    PictureBox picture{nullptr, 7020, 5025, background, GothicFont(9.75)};
};

// A straight line of the frame: where it starts in pixels, which way it runs, how many pixels it covers.
struct FrameLine {
    const char* what;
    QPoint start;
    QPoint step;
    int length_px;
};

TEST_F(PanoramaPainterTest, FrameLinesAreAsLongAsTheirTwipsRounded)
{
    const FrameLine lines[] = {
        {"left azimuth tick, 100 twips", {100, 0}, {0, 1}, 7},
        {"centre azimuth tick", {233, 0}, {0, 1}, 7},
        {"right azimuth tick", {367, 0}, {0, 1}, 7},
        {"upper height tick", {0, 100}, {1, 0}, 7},
        {"lower height tick", {0, 233}, {1, 0}, 7},
        {"red legend sample, 650 twips", {60, 319}, {1, 0}, 43},
        {"black legend sample, 730 twips", {236, 319}, {1, 0}, 49},
    };
    const QImage& image = paint(1);
    for (const FrameLine& line : lines) {
        for (int i = 0; i < line.length_px; ++i)
            EXPECT_NE(image.pixelColor(line.start + i * line.step), background) << line.what << " pixel " << i;
        EXPECT_EQ(image.pixelColor(line.start + line.length_px * line.step), background) << line.what;
    }
}

TEST_F(PanoramaPainterTest, ALineThatLeavesThePictureIsDrawnUpToItsEdge)
{
    // Ten degrees apart on the coarse scale: the line leaves the drawing area on the right.
    place(0, 100, 500);
    place(1, 110, 500);
    place(2, 110.2, 600);  // keeps the view centred near the first two
    const QImage& image = paint(1);
    const int row = TwipsToPixels(PlotPosition(ComputeView(*table, 1), 100, 500).y_twips);
    int inked = 0;
    for (int x = 0; x < image.width(); ++x)
        inked += image.pixelColor(x, row) == QColor(255, 0, 0) ? 1 : 0;
    EXPECT_GT(inked, image.width() / 3) << "the red line runs on to the right edge";
}

TEST_F(PanoramaPainterTest, ANegativeHeightLabelKeepsItsMinusApartFromItsTick)
{
    place(0, 100, -25);  // around -10 m: the lower label at zoom 0.5 is -60, the upper 40
    place(1, 100.3, -15);
    const QImage& image = paint(0.5);
    for (int row : {100, 233}) {
        int x = 0;
        while (image.pixelColor(x, row) != background)
            ++x;
        EXPECT_EQ(x, 7) << "the tick alone on row " << row;
    }
    // On the lower tick's row the minus follows the tick after a gap; the upper label, not negative, has none there.
    int firstInk = 7;
    while (firstInk < 40 && image.pixelColor(firstInk, 233) == background)
        ++firstInk;
    EXPECT_GT(firstInk, 8) << "a gap between the tick and the minus";
    EXPECT_LT(firstInk, 20) << "the minus sign is drawn on the tick's row";
}

TEST_F(PanoramaPainterTest, AScaledScreenShowsThePictureDrawnAtItsOwnResolution)
{
    const QImage saved = paint(1);
    ASSERT_EQ(saved.size(), QSize(466, 333)) << "the saved image keeps one pixel per 15 twips";

    QImage screen(QSize(468, 335) * 2, QImage::Format_RGB32);
    screen.setDevicePixelRatio(2);
    picture.render(&screen);
    EXPECT_EQ(picture.image(), saved) << "painting leaves the saved image as it was";

    // Every line of the saved image covers whole 2 × 2 blocks on the screen; the text is finer than its pixels.
    bool finerThanThePixels = false;
    for (int y = 0; y < saved.height(); ++y) {
        for (int x = 0; x < saved.width(); ++x) {
            const QColor pixel = saved.pixelColor(x, y);
            const int sx = 2 * (x + 1), sy = 2 * (y + 1);  // inside the one-pixel border
            const QColor block[] = {screen.pixelColor(sx, sy), screen.pixelColor(sx + 1, sy),
                                    screen.pixelColor(sx, sy + 1), screen.pixelColor(sx + 1, sy + 1)};
            const bool uniform = block[0] == block[1] && block[0] == block[2] && block[0] == block[3];
            if (pixel == QColor(255, 0, 0)) {
                ASSERT_TRUE(uniform && block[0] == pixel) << x << "," << y;
            }
            finerThanThePixels = finerThanThePixels || !uniform;
        }
    }
    EXPECT_TRUE(finerThanThePixels);
}

TEST_F(PanoramaPainterTest, ALabelLaidOutOnceIsPaintedAsTheTextItselfWouldBe)
{
    // The legend and the kinds of scale label; more texts than are kept, so that some are laid out again.
    QStringList texts{QStringLiteral("目標の山"), QStringLiteral("-60"), QStringLiteral("235.5"), QStringLiteral("1000")};
    for (int n = 0; n < 70; ++n)
        texts << QString::number(200 + n * 0.1);
    const QPoint at_px(40, 20);
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : texts) {
            picture.clear();
            picture.drawText(PixelsToTwips(at_px.x()), PixelsToTwips(at_px.y()), text);
            QImage expected(picture.image().size(), QImage::Format_RGB32);
            expected.fill(background);
            QPainter painter(&expected);
            painter.setPen(Qt::black);
            painter.setFont(GothicFont(9.75));
            painter.drawText(QRect(at_px, expected.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
            painter.end();
            ASSERT_EQ(picture.image(), expected) << text.toStdString() << (round ? " (laid out before)" : "");
        }
    }
}

TEST_F(PanoramaPainterTest, TheSamePictureAgainIsLeftAsItWasButForTheMarker)
{
    place(0, 100, 20);
    place(1, 100.3, 40);
    place(100, 99.8, 10);
    place(101, 100.5, 15);
    // What a picture box of its own paints for each zoom: what every later paint must show.
    auto freshPainting = [&](double zoomFactor) {
        PictureBox fresh{nullptr, 7020, 5025, background, GothicFont(9.75)};
        PaintPanorama(fresh.canvas(), LayOutPanorama(*table, zoomFactor));
        return fresh.image();
    };
    const QImage atOne = freshPainting(1);
    const QImage atHalf = freshPainting(0.5);
    ASSERT_NE(atOne, atHalf);
    const struct Step {
        const char* what;
        double zoomFactor;  // 0: a clear
        const QImage* shown;
    } steps[] = {{"first", 1, &atOne},   {"same again", 1, &atOne}, {"another zoom", 0.5, &atHalf},
                 {"back", 1, &atOne},    {"cleared", 0, nullptr},   {"after the clear", 1, &atOne},
                 {"same again", 1, &atOne}};
    for (const Step& step : steps) {
        picture.setMarker(QPointF(100, 100));
        if (step.zoomFactor == 0) {
            picture.clear();
            continue;
        }
        EXPECT_EQ(paint(step.zoomFactor), *step.shown) << step.what;
        EXPECT_FALSE(picture.marker()) << step.what << ": the ring goes with every draw";
    }
    // A line drawn over the picture by hand is not the picture any more: the next paint paints it all.
    picture.drawLine(0, 0, 3000, 3000, Qt::red);
    EXPECT_EQ(paint(1), atOne);
}

}  // namespace
