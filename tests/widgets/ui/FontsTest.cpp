#include "ui/Fonts.h"

#include "QStringPrinter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The window's Gothic fonts as they were asked for before: by the substituted name.
QFont SubstitutedGothic(double pointSize)
{
    QFont font(GothicFamily());
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// `text` drawn in `font`, black on white, on an image just large enough.
QImage Drawn(const QFont& font, const QString& text)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

class GothicSizes : public ::testing::TestWithParam<double> { };

TEST_P(GothicSizes, NamingTheResolvedFamilyDrawsTheSameGlyphs)
{
    const double pointSize = GetParam();
    const QFont named = GothicFont(pointSize);
    const QFont substituted = SubstitutedGothic(pointSize);
    EXPECT_EQ(QFontInfo(named).family(), QFontInfo(substituted).family());
    EXPECT_EQ(QFontInfo(named).pointSizeF(), QFontInfo(substituted).pointSizeF());
    // The window's own kinds of text: kanji, kana, full-width and ASCII.
    for (const QString& text :
         {QStringLiteral("方　位（度）見掛けの高さ ｍ"), QStringLiteral("こなゆきや連続データ描画簡易ツール"),
          QStringLiteral("KZPANO01.EXE  Ver.1.1 -123.5")})
        EXPECT_TRUE(Drawn(named, text) == Drawn(substituted, text)) << text.toStdString();
}

// The sizes the main window uses: its labels, its title lines and its version line.
INSTANTIATE_TEST_SUITE_P(WindowSizes, GothicSizes, ::testing::Values(9.75, 13.5, 12.0));

TEST(GothicFont, NamesAnInstalledFamilyWhenAStandInIsInstalled)
{
    const QStringList standIns = QFont::substitutes(GothicFamily());
    const bool anyInstalled = std::any_of(standIns.begin(), standIns.end(),
                                          [](const QString& family) { return QFontDatabase::hasFamily(family); });
    if (!anyInstalled)
        GTEST_SKIP() << "no Japanese stand-in installed";
    const QString family = GothicFont(9.75).family();
    EXPECT_TRUE(standIns.contains(family)) << family.toStdString();
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
}

}  // namespace
