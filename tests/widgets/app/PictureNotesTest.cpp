// The picture's two check items through the real window: what they add, what
// the saved bitmap holds, and the picture of today with both off.

#include "analysis/AnalysisTesting.h"

#include "analysis/VisibilityWindow.h"
#include "draw/Draw.h"
#include "export/PictureNotes.h"
#include "painting/PanoramaPainter.h"
#include "ui/EntryField.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <variant>

#include <gtest/gtest.h>

namespace {

// Checks the name and verdict notes on the panorama by working out the same draw a second time and
// comparing pixels. The tests draw a sample, switch the items MNUGN and MNUGH, and look at the
// live picture or at a bitmap stored by the save command. The expected side starts from
// lastDraw(), which notesOf() turns into label, line and legend positions and paintedWith() into a
// whole image. lastDraw() reads takao-fuji.kzd whatever the window has open, so that sample must
// be the one drawn before these helpers are used.
class PictureNotesTest : public AnalysisTest {
protected:
    // Removing the old file first keeps a replace question from coming up, and a save that wrote
    // nothing cannot pass with the bytes of an earlier one.
    QByteArray savedBitmap(const QString& name)
    {
        QFile::remove(files.path(name));
        save(name);
        QFile file(files.path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
    static std::string sha256Of(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    }
    // QImage equality also compares the pixel format, so the loaded bitmap is converted before it
    // is held against picture().
    static QImage bitmapImage(const QByteArray& bytes)
    {
        return QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
    }
    // QAction reports a toggle only when the state changes, so setting an item to the state it
    // already has does nothing.
    void check(const char* item, bool on) { control<QAction>(item)->setChecked(on); }

    // The draw the window made, made again from the fields and the file as the window has them.
    Draw lastDraw() const
    {
        const DrawInputs texts{field("Text1")->text(), field("Text2")->text(), field("Text3")->text(),
                               QStringLiteral("0"), QStringLiteral("14.7")};
        // The zoom is fixed at full, so the result matches the window after a plain draw but not
        // after a zoom button such as Command8.
        auto drawn = DrawDataFile(files.path(QStringLiteral("takao-fuji.kzd")), texts, zoomCodeFull);
        EXPECT_TRUE(std::holds_alternative<Draw>(drawn));
        return std::get<Draw>(std::move(drawn));
    }
    // Text is measured on the window's own canvas, so the labels are laid out with the widths the
    // window used. The verdicts use the default margin and fit only while the window's margin is
    // unchanged.
    PictureNotes notesOf(NoteChoice choice) const
    {
        const Draw draw = lastDraw();
        PictureCanvas& canvas = control<PictureBox>("Picture1")->canvas();
        return AnnotatePicture(draw, VerdictsOf(draw, defaultMargin_m), choice,
                               [&canvas](const QString& text) { return canvas.textSize(text); });
    }
    // The picture painted afresh in a picture box of the window's kind.
    QImage paintedWith(const std::variant<NoteChoice, PictureNotes>& what) const
    {
        // Size, background and font have to match the window's Picture1, or comparing whole images
        // would fail whatever the notes are.
        PictureBox fresh(nullptr, 7020, 5025, backgroundColour, GothicFont(9.75));
        const Draw draw = lastDraw();
        // A NoteChoice lets PaintDraw work out the notes itself, while ready PictureNotes are
        // painted as given, so a test can alter them first.
        if (const auto* choice = std::get_if<NoteChoice>(&what))
            PaintDraw(fresh.canvas(), draw, {}, *choice, VerdictsOf(draw, defaultMargin_m));
        else
            PaintPanorama(fresh.canvas(), draw.picture, {}, std::get<PictureNotes>(what));
        return fresh.image();
    }

    // The corner is rounded to the nearest pixel, 100 twips giving 7, but the size goes through
    // ceil so that the box does not cut off the name's edge.
    static QRect BoxOf(const NameLabel& n)
    {
        return QRect(QPoint(Pixels(n.topLeft.x_twips), Pixels(n.topLeft.y_twips)),
                     QSize(int(std::ceil(n.width_twips / 15)), int(std::ceil(n.height_twips / 15))));
    }
    QRect TextBox(const TwipPoint& at, const QString& text) const
    {
        const QSizeF size = control<PictureBox>("Picture1")->canvas().textSize(text);
        return QRect(QPoint(Pixels(at.x_twips), Pixels(at.y_twips)), size.toSize());
    }
    // QRect's bottom() and right() are the last row and column inside the box, hence <=: a top of
    // 10 and a height of 3 visit rows 10, 11 and 12. The box must lie within both images.
    static int ChangedPixels(const QImage& a, const QImage& b, const QRect& box)
    {
        int changed = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return changed;
    }
    // Counts exact matches only, so a pixel blended with its surroundings is left out.
    static int CountOf(const QImage& image, const QRect& box, const QColor& colour)
    {
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                count += image.pixelColor(x, y) == colour ? 1 : 0;
        return count;
    }
};

struct TodaysPicture {
    const char* sample;
    const char* zoomButton;  ///< none: the draw command itself
    const char* sha256;      ///< of the bitmap saved before the check items came (IPAGothic, Debian 12)
};

TEST_F(PictureNotesTest, WithBothItemsOffThePictureAndItsBitmapAreTodays)
{
    const TodaysPicture cases[] = {
        {"takao-fuji.kzd", nullptr, "e3fb532f38dc6d67cdc196951643388541aa3d2557c94efc7435c94dc6bd9d70"},
        {"takao-fuji.kzd", "Command8", "cf23bf542e084962959c63a67f69dabd555b3ed7ab143a86ca0d4602f86971a1"},
        {"daibosatsu-fuji.kzd", nullptr, "4f3003b63ade79e627ead4bd63742609651d75760f7e8d53593fac07f8fd081e"},
    };
    for (const TodaysPicture& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + (c.zoomButton ? c.zoomButton : ""));
        // The second case finds takao-fuji.kzd already in the folder from the first and just opens
        // it again.
        if (!QFile::exists(files.path(QString::fromLatin1(c.sample))))
            drawSample(QString::fromLatin1(c.sample));
        else
            open(QString::fromLatin1(c.sample));
        if (c.zoomButton)
            button(c.zoomButton)->click();
        else
            trigger("MNUDE");
        EXPECT_EQ(sha256Of(savedBitmap(QStringLiteral("today.bmp"))), c.sha256);
        // On and off again: the same picture, to the byte.
        const QImage before = picture();
        // The image kept above is a copy. Holding the reference that picture() returns would
        // follow the repaints, and the comparison after switching off would always succeed.
        check("MNUGN", true);
        check("MNUGH", true);
        EXPECT_NE(picture(), before);
        check("MNUGN", false);
        check("MNUGH", false);
        EXPECT_EQ(picture(), before);
        EXPECT_EQ(sha256Of(savedBitmap(QStringLiteral("again.bmp"))), c.sha256);
    }
}

TEST_F(PictureNotesTest, TheItemsAreOffAtStartAndACheckedItemWaitsOnAClearedPicture)
{
    for (const char* item : {"MNUGN", "MNUGH"}) {
        EXPECT_TRUE(control<QAction>(item)->isCheckable()) << item;
        EXPECT_FALSE(control<QAction>(item)->isChecked()) << item;
    }
    drawSample(QStringLiteral("takao-fuji.kzd"));
    trigger("MNUFX");
    check("MNUGN", true);
    EXPECT_TRUE(AllBackground(picture())) << "a clear stays until the next draw";
    trigger("MNUDE");
    // The item stayed checked through the clear, so this draw must add the names without another
    // toggle.
    EXPECT_EQ(picture(), paintedWith(NoteChoice{true, false}));
}

TEST_F(PictureNotesTest, NamesLieApartInsideThePictureAndTheBitmapHoldsThem)
{
    drawSample(QStringLiteral("takao-fuji.kzd"));
    const QImage plain = picture();
    check("MNUGN", true);
    const PictureNotes notes = notesOf({true, false});
    // With no names the loop below would pass without checking anything.
    ASSERT_FALSE(notes.names.empty());
    const QRect area = picture().rect();
    for (size_t i = 0; i < notes.names.size(); ++i) {
        const NameLabel& n = notes.names[i];
        SCOPED_TRACE(n.text.toStdString());
        const QRect box = BoxOf(n);
        EXPECT_TRUE(area.contains(box)) << "inside the picture";
        // Comparing with earlier names only takes each pair once: three names need three
        // comparisons.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(box.intersects(BoxOf(notes.names[j]))) << notes.names[j].text.toStdString();
        EXPECT_GT(ChangedPixels(plain, picture(), box), 0) << "the name is painted";
    }
    // 剣ヶ峰 is the red line's top, and so its summit.
    EXPECT_TRUE(std::any_of(notes.names.begin(), notes.names.end(),
                            [](const NameLabel& n) { return n.text == QStringLiteral("剣ヶ峰"); }));
    EXPECT_EQ(bitmapImage(savedBitmap(QStringLiteral("names.bmp"))), picture());
}

TEST_F(PictureNotesTest, VerdictsShadeTheHundredsWithALegendRowAndDashWhatCannotBeSeen)
{
    drawSample(QStringLiteral("takao-fuji.kzd"));
    check("MNUGH", true);
    const PictureNotes notes = notesOf({false, true});
    ASSERT_EQ(notes.legend.size(), 2U);
    for (const LegendEntry& entry : notes.legend) {
        const QColor shade = obstacleShade(entry.swatch.ink.hundred);
        // Sampled two pixels to the right of the swatch's start, so that the colour is read inside
        // the line and not at its end.
        EXPECT_EQ(picture().pixelColor(Pixels(entry.swatch.from.x_twips) + 2, Pixels(entry.swatch.from.y_twips)), shade)
            << entry.text.toStdString();
        EXPECT_GT(ChangedPixels(paintedWith(NoteChoice{}), picture(), TextBox(entry.textAt, entry.text)), 0)
            << "the hundred's number beside its swatch";
    }
    EXPECT_NE(obstacleShade(100), obstacleShade(200));

    // A dashed half leaves gaps where the same half drawn solid has its shade.
    PictureNotes solid = notes;
    // Only the dashed flag differs between the two sets of notes, so fewer shaded pixels in a
    // line's box come from its gaps.
    for (NoteLine& line : solid.lines)
        line.dashed = false;
    const QImage solidImage = paintedWith(solid);
    int dashedHalves = 0;
    for (const NoteLine& line : notes.lines) {
        // Lines may run leftwards or upwards; without normalized() such a box would have a
        // negative size and the counting loops would not run.
        const QRect box = QRect(QPoint(Pixels(line.from.x_twips), Pixels(line.from.y_twips)),
                                QPoint(Pixels(line.to.x_twips), Pixels(line.to.y_twips)))
                              .normalized();
        // Leaves out lines reaching outside the picture, where pixels cannot be read, and lines
        // too short to rely on for a gap. Both ends count, so x from 10 to 21 is 12 wide and kept,
        // while 10 to 20 is 11 and skipped.
        if (!line.dashed || !picture().rect().contains(box) || std::max(box.width(), box.height()) < 12)
            continue;
        ++dashedHalves;
        const QColor shade = obstacleShade(line.ink.hundred);
        EXPECT_LT(CountOf(picture(), box, shade), CountOf(solidImage, box, shade));
    }
    // Guards against every line having been skipped above, which would leave the dashes unchecked.
    EXPECT_GT(dashedHalves, 0) << "the sample has hidden points on its ridges";
    EXPECT_EQ(bitmapImage(savedBitmap(QStringLiteral("verdicts.bmp"))), picture());
}

TEST_F(PictureNotesTest, TheVerdictsShownFollowTheMarginSetInTheVisibilityWindow)
{
    drawSample(QStringLiteral("takao-fuji.kzd"));
    check("MNUGH", true);
    const QImage atTen = picture();
    // No draw command follows the new margin, so the change seen below must come from the window
    // repainting by itself.
    ASSERT_TRUE(inWindow<VisibilityWindow>(
        "MNUKV", [](VisibilityWindow* shown) { Find<EntryField>(shown, "txtMargin")->setText(QStringLiteral("500")); }));
    EXPECT_NE(picture(), atTen) << "a margin of 500 m makes more points marginal";
    const Draw draw = lastDraw();
    PictureBox fresh(nullptr, 7020, 5025, backgroundColour, GothicFont(9.75));
    // paintedWith() is tied to the default margin, so the expected picture is painted here with
    // verdicts for 500.
    PaintDraw(fresh.canvas(), draw, {}, {false, true}, VerdictsOf(draw, 500));
    EXPECT_EQ(picture(), fresh.image());
}

}  // namespace
