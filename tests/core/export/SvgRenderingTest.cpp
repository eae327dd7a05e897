// The SVG export drawn by a real SVG renderer against the bitmap the window
// saves: the same lines on the same pixels.

#include "export/SvgPicture.h"
#include "layout/PictureLayout.h"
#include "painting/PanoramaPainter.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PictureBox.h"

#include "TestFiles.h"
#include "command/CommandTesting.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr double pictureFont_pt = 9.75;

// The two pictures to compare, in one pixel format and of one size. If a step of Render fails, svg
// stays null, which the test checks before it reads a pixel.
struct Rendering {
    QImage bitmap;  // as the window paints and saves it
    QImage svg;     // kzpano-export --format svg, drawn by rsvg-convert
    std::vector<PictureElement> elements;
};

// Draws the sample twice: in this process onto a PictureBox, and through the export program
// followed by rsvg-convert. Both get the same zoom code, so the results can be compared pixel by
// pixel.
Rendering Render(const QString& sample, int16_t zoomCode)
{
    Rendering r;
    Command::DrawOptions options;
    options.zoomCode = zoomCode;
    const auto loaded = LoadDrawOnBuffers(sample, options);
    // ASSERT macros need a function that returns void, so failures here are recorded by hand and
    // followed by a return.
    if (!std::holds_alternative<Draw>(loaded)) {
        ADD_FAILURE() << "the sample does not draw";
        return r;
    }
    const Draw& draw = std::get<Draw>(loaded);
    PictureBox box(nullptr, pictureWidth_twips, pictureHeight_twips, pictureBackground(), GothicFont(pictureFont_pt));
    PaintPanorama(box.canvas(), draw.picture);
    r.bitmap = box.image().convertToFormat(QImage::Format_RGB32);
    r.elements = draw.picture.elements;

    TestFiles files;
    const QString svg = files.path(QStringLiteral("p.svg")), png = files.path(QStringLiteral("p.png"));
    const CommandRun run = RunBinary(QStringLiteral("kzpano-export"),
                                     {sample, QStringLiteral("--format"), QStringLiteral("svg"),
                                      QStringLiteral("--labels"), QStringLiteral("none"), QStringLiteral("--zoom"),
                                      QString::number(zoomCode), QStringLiteral("--output"), svg});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QProcess rsvg;
    rsvg.start(QStringLiteral("rsvg-convert"), {svg, QStringLiteral("-o"), png});
    // waitForFinished also returns false if the program could not be started, so a missing
    // rsvg-convert ends up here and not only one that takes over a minute.
    if (!rsvg.waitForFinished(60000) || rsvg.exitCode() != 0) {
        ADD_FAILURE() << "rsvg-convert failed (librsvg2-bin: scripts/install-deps.sh) "
                      << rsvg.readAllStandardError().toStdString();
        return r;
    }
    // The figure around the picture holds the window's captions: the drawing area lies where the window has it.
    const QImage figure(png);
    EXPECT_EQ(figure.size(), QSize(svgPictureLeft_px + 466, svgPictureTop_px + 333));
    // Cuts off the margins, so that pixel (0, 0) of the result is the corner of the drawing area,
    // as in the bitmap.
    r.svg = figure.copy(svgPictureLeft_px, svgPictureTop_px, 466, 333).convertToFormat(QImage::Format_RGB32);
    return r;
}

// The limits leave room for smoothed edges: (200, 100, 100) still counts as red and (120, 120,
// 120) as dark, while the bitmap is searched for the pure colours only.
bool IsRed(QRgb c) { return qRed(c) > 160 && qGreen(c) < 110 && qBlue(c) < 110; }
bool IsDark(QRgb c) { return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128; }

// Whether `image` has a pixel of the kind within `reach` pixels of (x, y).
template <typename Kind> bool Near(const QImage& image, int x, int y, int reach, Kind kind)
{
    // Searches a square of 2 * reach + 1 pixels a side, 3 by 3 for a reach of 1. The valid check
    // drops the part that falls outside the image at its borders.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (image.valid(x + dx, y + dy) && kind(image.pixel(x + dx, y + dy)))
                return true;
    return false;
}

// Whether (x, y) lies in the estimated box of one of the frame's texts, where glyphs differ by renderer.
bool InAText(const std::vector<PictureElement>& elements, int x, int y)
{
    // 9.75 points at 96 dots per inch are 9.75 * 96 / 72 = 13 pixels.
    constexpr double em_px = 13;
    for (const PictureElement& e : elements) {
        const auto* t = std::get_if<PictureText>(&e);
        if (!t)
            continue;
        // Each character is given a full em, which is generous for narrow ones: three characters
        // from x = 10 reach to 10 + 39 + 1 = 50.
        const double left = t->topLeft.x_twips / twipsPerPixel, top = t->topLeft.y_twips / twipsPerPixel;
        if (x >= left - 1 && x <= left + em_px * double(t->text.size()) + 1 && y >= top - 1 && y <= top + em_px + 2)
            return true;
    }
    return false;
}

struct Case {
    const char* sample;
    int16_t zoomCode;
};

// googletest finds this by its name and the type's namespace and uses it to show the parameter;
// without it, the struct would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.sample << " at zoom code " << c.zoomCode; }

class SvgRendering : public ::testing::TestWithParam<Case> { };

TEST_P(SvgRendering, PutsTheLinesWhereTheBitmapHasThem)
{
    const Rendering r
        = Render(QStringLiteral(KZPANO_SAMPLES_DIR "/") + QString::fromLatin1(GetParam().sample), GetParam().zoomCode);
    ASSERT_FALSE(r.svg.isNull());
    ASSERT_EQ(r.svg.size(), r.bitmap.size());
    ASSERT_EQ(r.svg.size(), QSize(466, 333));
    EXPECT_EQ(r.svg.pixel(465, 0), r.bitmap.pixel(465, 0)) << "the background";

    int red = 0, black = 0;
    for (int y = 0; y < r.bitmap.height(); ++y) {
        for (int x = 0; x < r.bitmap.width(); ++x) {
            const QRgb b = r.bitmap.pixel(x, y), s = r.svg.pixel(x, y);
            if (b == qRgb(255, 0, 0)) {
                ++red;
                EXPECT_TRUE(Near(r.svg, x, y, 1, IsRed)) << "red in the bitmap at " << x << "," << y;
            }
            // The reverse check for red, so that the SVG has no extra line. Its reach is 2 instead
            // of 1 because smoothing widens a line.
            if (IsRed(s)) {
                EXPECT_TRUE(Near(r.bitmap, x, y, 2, [](QRgb c) { return c == qRgb(255, 0, 0); }))
                    << "red only in the SVG at " << x << "," << y;
            }
            if (b == qRgb(0, 0, 0) && !InAText(r.elements, x, y)) {
                ++black;
                EXPECT_TRUE(Near(r.svg, x, y, 1, IsDark)) << "a black line in the bitmap at " << x << "," << y;
            }
        }
    }
    // The checks above run only for pixels that were found, so an empty bitmap would pass them
    // all; these minimum counts rule that out.
    EXPECT_GT(red, 40) << "the legend's line at least";
    EXPECT_GT(black, 100);
}

INSTANTIATE_TEST_SUITE_P(Samples, SvgRendering,
                         ::testing::Values(Case{"takao-fuji.kzd", zoomCodeFull}, Case{"takao-fuji.kzd", zoomCodeThree},
                                           Case{"daibosatsu-fuji.kzd", zoomCodeFull}));

}  // namespace
