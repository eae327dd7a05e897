// A point's name as every output shows it: the stored name less the one
// half-width blank the reader keeps, and nothing else taken away.

#include "QStringPrinter.h"
#include "TestFiles.h"
#include "analysis/VisibilityWindow.h"
#include "command/CommandTesting.h"
#include "export/DrawExport.h"
#include "analysis/AnalysisList.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <variant>

namespace {

// Loads a small file in which point 0 carries a name with a different ending or special character
// in each case, and checks the name in four outputs. SetUp writes the file and keeps the loaded
// draw; the CSV comes from the table command reading the same file on disk, while the SVG, the
// gazetteer and the window are fed the draw in memory. The expected texts differ between outputs
// just where a format's own syntax asks for it, as with CSV quoting.
struct NameCase {
    const char* id;
    const char16_t* written;  ///< the name field as the line has it, before the latitude
    const char16_t* shown;
    // A name holding a comma or a quote is wrapped in quotes and its own quotes are doubled: 引"用
    // becomes "引""用".
    const char16_t* csvField;
    const char16_t* gazetteerName;  ///< with the gazetteer's separator replaced
};

class PointNames : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override
    {
        // The field is joined to the latitude with nothing between, so each `written` must end in
        // at least one half-width blank.
        const QString path = files.writeKzd(
            QStringLiteral("names.kzd"),
            {QStringLiteral("高尾山 35.37310 139.14370 599 X"),
             QString::fromUtf16(GetParam().written) + QStringLiteral("35.21380 138.43390 3776 &000"),
             QStringLiteral("隣 35.21390 138.43400 3770 &001"), QStringLiteral("尾根 35.30000 139.00000 1200 &100"),
             QStringLiteral("尾根 35.30100 139.00200 1250 &101")});
        std::variant<Draw, Command::Failure> loaded = LoadDrawOnBuffers(path);
        // A fatal failure here also skips the test body, which would otherwise run on an empty
        // draw.
        ASSERT_TRUE(std::holds_alternative<Draw>(loaded));
        draw = std::move(std::get<Draw>(loaded));
    }
    QString shown() const { return QString::fromUtf16(GetParam().shown); }

    TestFiles files;
    Draw draw;
};

TEST_P(PointNames, AreShownAlikeInTheCsvTheSvgTheGazetteerAndTheVisibilityWindow)
{
    const CommandRun table = RunBinary(QStringLiteral("kzpano-table"), {files.path(QStringLiteral("names.kzd"))});
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    // Row 0 is the header. The comma after the name pins the field's end; without it a name with a
    // blank left over would pass too.
    EXPECT_TRUE(CsvRows(table.out).value(1).startsWith(QStringLiteral("0,target,")
                                                       + QString::fromUtf16(GetParam().csvField) + u','))
        << CsvRows(table.out).value(1).toStdString();

    ExportSettings settings;
    settings.labels = LabelChoice::All;
    QXmlStreamReader svg(ExportSvg(draw, settings));
    // Stays empty if no circle has number 0, and then equals no name.
    std::optional<QString> dataName;
    while (!svg.atEnd())
        if (svg.readNext() == QXmlStreamReader::StartElement && svg.name() == u"circle"
            && svg.attributes().value(QStringLiteral("data-number")) == u"0")
            dataName = svg.attributes().value(QStringLiteral("data-name")).toString();
    EXPECT_EQ(dataName, shown());

    // The name must fill the line's last field exactly: " | " fixes its start and the line's end
    // fixes its end.
    bool inGazetteer = false;
    for (const LandscapeFile& file : ExportLandscape(draw, settings))
        if (file.name == u"gazetteer.ja.utf8")
            for (const QString& line : QString::fromUtf8(file.bytes).split(u'\n'))
                inGazetteer = inGazetteer
                    || line.endsWith(QStringLiteral(" | ") + QString::fromUtf16(GetParam().gazetteerName));
    EXPECT_TRUE(inGazetteer);

    VisibilityWindow window(nullptr, defaultMargin_m);
    window.showDraw(std::make_shared<const Draw>(draw));
    const auto* list = window.findChild<AnalysisList*>(QStringLiteral("lstPoints"));
    ASSERT_TRUE(list);
    // Found by the number's cell, so the list's sort order does not matter.
    std::optional<QString> listed;
    for (int row = 0; row < list->shownRows(); ++row)
        if (list->textAt(row, 0) == u"0")
            listed = list->textAt(row, 1);
    EXPECT_EQ(listed, shown());
}

// The ids become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Names, PointNames,
                         ::testing::Values(NameCase{"Plain", u"普通 ", u"普通", u"普通", u"普通"},
                                           NameCase{"HalfWidthBlank", u"半角で終わる  ", u"半角で終わる",
                                                    u"半角で終わる", u"半角で終わる"},
                                           NameCase{"FullWidthBlank", u"全角で終わる　 ", u"全角で終わる　",
                                                    u"全角で終わる　", u"全角で終わる　"},
                                           NameCase{"Bar", u"縦|棒 ", u"縦|棒", u"縦|棒", u"縦｜棒"},
                                           NameCase{"Quote", u"引\"用 ", u"引\"用", u"\"引\"\"用\"", u"引\"用"},
                                           NameCase{"Comma", u"読,点 ", u"読,点", u"\"読,点\"", u"読,点"}),
                         [](const ::testing::TestParamInfo<NameCase>& tested) { return std::string(tested.param.id); });

}  // namespace
