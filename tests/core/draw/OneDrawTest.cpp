// One data file through the three roads that draw it: the main window's draw,
// the commands' load and the data check end alike and, when drawn, with the
// same table.

#include "TestFiles.h"

#include "QStringPrinter.h"
#include "command/CommandTesting.h"
#include "data/DataFileReader.h"
#include "draw/Draw.h"
#include "lint/DataFileLint.h"
#include "text/NumericText.h"

#include "GeneratedDataFile.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

// The id becomes the last part of the GoogleTest name, so it must be unique and made of letters,
// digits or underscores. The name is what pathOf turns into a path, and the status is what all
// three roads must end in.
struct FileCase {
    const char* id;
    const char* name;
    DrawStatus status;
};

class OneDraw : public ::testing::TestWithParam<FileCase> {
protected:
    // Two names stand for files made while the test runs; any other is looked up in the samples
    // directory. The broken file is put together from bytes because its lone lead byte \x82 could
    // not come out of encoding a proper string. Its viewpoint latitude of 95 is what stops the
    // draw, not the malformed lines around it.
    QString pathOf(const QString& name)
    {
        if (name == u"generated.kzd")
            return generated.path();
        if (name == u"broken.kzd")
            // Lines the reader skips, a stray lead byte, and a viewpoint beyond the poles.
            return files.writeBytes(name,
                                    ShiftJis(QStringLiteral("高尾山 95.00000 139.14370 599 X\r\n"
                                                            "短い 35.2 139 12 &001\r\n"))
                                        + QByteArray("\x82 35.21380 138.43390 3776 &002\r\n")
                                        + ShiftJis(QStringLiteral("尾根 35.30000 139.00000 1200 &100\r\n")));
        return QStringLiteral(KZPANO_SAMPLES_DIR "/") + name;
    }

    TestFiles files;
    bench::GeneratedDataFile generated;
};

TEST_P(OneDraw, WindowCommandsAndDataCheckAgree)
{
    const QString path = pathOf(QString::fromLatin1(GetParam().name));

    // The window: the open command fills the fields from the last viewpoint line, then the draw.
    const ViewpointScan scan = ScanViewpointLines(path);
    // Holds for the broken file as well: the scan hands over a latitude of 95, and judging its
    // range is left to the draw.
    ASSERT_TRUE(scan.lastViewpoint);
    // The viewpoint goes from number to text here and is parsed again inside the draw, while the
    // other two roads take only the path. The exact comparisons below therefore also need this
    // round trip to keep the value, and the default texts and full zoom to match what the commands
    // use.
    const DrawInputs texts{
        NumericFieldText(scan.lastViewpoint->latitude), NumericFieldText(scan.lastViewpoint->longitude),
        NumericFieldText(scan.lastViewpoint->elevation), DefaultTreeHeightText(), DefaultRefractionDivisorText()};
    const std::variant<Draw, DrawStatus> window = DrawDataFile(path, texts, zoomCodeFull);
    const std::variant<Draw, Command::Failure> command = LoadDrawOnBuffers(path);
    const LintResult check = LintDataFile(path);

    EXPECT_EQ(check.drawStatus, GetParam().status);
    if (GetParam().status != DrawStatus::Drawn) {
        ASSERT_TRUE(std::holds_alternative<DrawStatus>(window));
        EXPECT_EQ(std::get<DrawStatus>(window), GetParam().status);
        ASSERT_TRUE(std::holds_alternative<Command::Failure>(command));
        // A command's failure is compared by its text, since that is where the reason for the
        // refusal shows. Dereferencing MessageOf needs a status that has a message, so a new
        // failing case must use one that does.
        EXPECT_EQ(std::get<Command::Failure>(command).message, MessageOf(GetParam().status)->text);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<Draw>(window));
    ASSERT_TRUE(std::holds_alternative<Draw>(command));
    const Draw& a = std::get<Draw>(window);
    const Draw& b = std::get<Draw>(command);
    EXPECT_EQ(a.referenceDistance_km, b.referenceDistance_km);
    EXPECT_EQ(a.picture.segments.size(), b.picture.segments.size());
    // Exact equality on doubles is intended: the same inputs through the same computation must
    // give the same bits, and a tolerance would hide a road that computes differently. Emptiness
    // is compared before empty records are passed over, so a point found by one road alone still
    // fails.
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& p = a.points[number];
        const PointRecord& q = b.points[number];
        ASSERT_EQ(p.isEmpty(), q.isEmpty()) << number;
        if (p.isEmpty())
            continue;
        EXPECT_EQ(p.pointName, q.pointName) << number;
        EXPECT_EQ(p.distanceKm, q.distanceKm) << number;
        EXPECT_EQ(p.azimuth, q.azimuth) << number;
        EXPECT_EQ(p.apparentHeight, q.apparentHeight) << number;
        EXPECT_EQ(p.plotX, q.plotX) << number;
        EXPECT_EQ(p.plotY, q.plotY) << number;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OneDraw,
                         ::testing::Values(FileCase{"Takao", "takao-fuji.kzd", DrawStatus::Drawn},
                                           FileCase{"Daibosatsu", "daibosatsu-fuji.kzd", DrawStatus::Drawn},
                                           FileCase{"Generated", "generated.kzd", DrawStatus::Drawn},
                                           FileCase{"Broken", "broken.kzd", DrawStatus::ViewpointOutOfRange}),
                         [](const ::testing::TestParamInfo<FileCase>& tested) { return std::string(tested.param.id); });

}  // namespace
