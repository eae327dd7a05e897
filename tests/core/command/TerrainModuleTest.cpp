/*
 * Opens terrain models and converts a position both directly and through the on-demand functions,
 * and compares the results. One path leads to a sample model and one to no file, so success and
 * failure are both covered.
 */
#include "command/TerrainModule.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// The window opens its model through the loaded module, the commands straight
// through GDAL: both must open the same files and fail with the same words.
TEST(TerrainModule, OpensWhatTheDirectOpeningOpensAndFailsAlike)
{
    const QString paths[] = {QStringLiteral(KZPANO_SAMPLES_DIR "/terrain/generated-takao-fuji.tif"),
                             QStringLiteral(KZPANO_SAMPLES_DIR "/terrain/no-such-model.tif")};
    for (const QString& path : paths) {
        Command::TerrainOptions options;
        options.paths = QStringList{path};
        const auto direct = Command::OpenTerrainModel(options);
        const TerrainOpened loaded = OpenTerrainModelOnDemand(options);
        // Compares which alternative each variant holds, so both result types must list success
        // and failure in the same order.
        ASSERT_EQ(loaded.index(), direct.index()) << path.toStdString();
        if (const auto* failure = std::get_if<Command::Failure>(&direct)) {
            EXPECT_EQ(std::get<Command::Failure>(loaded).message, failure->message);
            EXPECT_EQ(std::get<Command::Failure>(loaded).exitCode, failure->exitCode);
        } else {
            ASSERT_TRUE(std::get<TerrainHandle>(loaded));
        }
    }
    const std::optional<LatitudeLongitude> direct = Jgd2011ToTokyo(35.6, 139.7);
    const std::optional<LatitudeLongitude> loaded = Jgd2011ToTokyoOnDemand(35.6, 139.7);
    ASSERT_TRUE(direct && loaded);
    // Exact equality of doubles is meant: both routes must do the same calculation, not merely a
    // close one.
    EXPECT_EQ(loaded->latitude_deg, direct->latitude_deg);
    EXPECT_EQ(loaded->longitude_deg, direct->longitude_deg);
}

}  // namespace
