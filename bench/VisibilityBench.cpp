// The verdicts with their sensitivity against the draw they follow: the
// sweep must cost no more than BM_ComputePanorama of the same file.

#include "GeneratedDataFile.h"

#include "data/DrawSettings.h"
#include "draw/Draw.h"
#include "visibility/Visibility.h"

#include <benchmark/benchmark.h>

#include <variant>

namespace {

void BM_Visibility(benchmark::State& state)
{
    // The draw BM_ComputePanorama times.
    const DrawInputs inputs{QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100"),
                            QStringLiteral("0"), QStringLiteral("14.7")};
    const std::variant<Draw, DrawStatus> drawn = DrawDataFile(bench::DataFile().path(), inputs, zoomCodeFull);
    const Draw* draw = std::get_if<Draw>(&drawn);
    if (!draw) {
        state.SkipWithError("the generated file did not draw");
        return;
    }
    for (auto _ : state) {
        std::vector<PointVisibility> verdicts = ComputeVisibility(draw->points, draw->picture.segments, draw->heights);
        benchmark::DoNotOptimize(verdicts);
    }
}
BENCHMARK(BM_Visibility)->Unit(benchmark::kMicrosecond);

}  // namespace
