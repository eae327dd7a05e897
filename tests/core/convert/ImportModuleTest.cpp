/*
 * Runs the same sample paths through ReadSourcePoints and ReadSourcePointsOnDemand and compares
 * the two results, once for a list of points and once for a failure message.
 */
#include "convert/ImportModule.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// The window's import goes through the loaded module, the command's straight
// to GDAL: both must read the same points and fail with the same words.
TEST(ImportModule, ReadsWhatTheDirectReadingReadsAndFailsAlike)
{
    const QString paths[] = {QStringLiteral(KZPANO_SAMPLES_DIR "/takao-peaks.osm"),
                             QStringLiteral(KZPANO_SAMPLES_DIR "/no-such-file.gpx")};
    for (const QString& path : paths) {
        const SourcePointsRead direct = ReadSourcePoints(path);
        const SourcePointsRead loaded = ReadSourcePointsOnDemand(path);
        // Equal indexes mean both variants hold the same alternative, so the std::get calls on
        // loaded below cannot throw.
        ASSERT_EQ(loaded.index(), direct.index()) << path.toStdString();
        if (const auto* failure = std::get_if<ConvertFailure>(&direct)) {
            EXPECT_EQ(std::get<ConvertFailure>(loaded).message, failure->message);
            continue;
        }
        const auto& want = std::get<std::vector<SourcePoint>>(direct);
        const auto& got = std::get<std::vector<SourcePoint>>(loaded);
        // Two empty lists would agree without a single point being compared.
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].name, want[i].name);
            // Compared exactly, with no tolerance: both ways must give identical values.
            EXPECT_EQ(got[i].latitude_deg, want[i].latitude_deg);
            EXPECT_EQ(got[i].longitude_deg, want[i].longitude_deg);
            EXPECT_EQ(got[i].elevation_m, want[i].elevation_m);
        }
    }
}

}  // namespace
