// The terrain skyline over the generated 1″ model of 2° × 2° from its middle:
// 100 km, 0.05° steps, the full circle. Budget: 1.5 s on one core with the
// reading, 0.4 s on all cores, 0.2 s for a second skyline of the opened model;
// a window's redraw of 466 picture columns, 0.1 s.

#include "GeneratedTerrain.h"

#include "terrain/TerrainSight.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace bench {

const QString& TerrainModelPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("generated-1sec.tif"));
    static const bool written = WriteBenchTerrain(path);
    static const QString none;  // a path that opens nothing: the benchmarks then say so
    return written ? path : none;
}

}  // namespace bench

namespace {

const TerrainView benchView{
    bench::benchTerrainCentreLatitude_deg, bench::benchTerrainCentreLongitude_deg, 1500, 14.7, 0.05, 100'000};

std::unique_ptr<TerrainModel> OpenBenchModel(benchmark::State& state)
{
    auto opened = TerrainModel::Open({bench::TerrainModelPath()});
    if (!std::holds_alternative<std::unique_ptr<TerrainModel>>(opened)) {
        state.SkipWithError("the generated model did not open");
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<TerrainModel>>(opened));
}

// Opening, reading the window and casting every ray; the argument is the thread count (0: every core).
void BM_TerrainSkyline(benchmark::State& state)
{
    TerrainView view = benchView;
    view.threads = int(state.range(0));
    // The model is written once, before the clock runs: only opening and reading it are timed.
    (void)bench::TerrainModelPath();
    for (auto _ : state) {
        auto model = OpenBenchModel(state);
        if (!model)
            return;
        auto panorama = ComputeTerrainPanorama(*model, view);
        benchmark::DoNotOptimize(panorama);
    }
}
BENCHMARK(BM_TerrainSkyline)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second skyline from a model already read.
void BM_TerrainSkylineAgain(benchmark::State& state)
{
    auto model = OpenBenchModel(state);
    if (!model)
        return;
    auto first = ComputeTerrainPanorama(*model, benchView);
    benchmark::DoNotOptimize(first);
    for (auto _ : state) {
        auto panorama = ComputeTerrainPanorama(*model, benchView);
        benchmark::DoNotOptimize(panorama);
    }
}
BENCHMARK(BM_TerrainSkylineAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

// A redraw's terrain in the window from a model already read: one ray per pixel
// column of the picture at its widest, 3.5° over 466 columns.
void BM_TerrainPictureColumns(benchmark::State& state)
{
    auto model = OpenBenchModel(state);
    if (!model)
        return;
    TerrainView view = benchView;
    view.fromAzimuth_deg = 180;
    view.span_deg = 3.5;
    view.step_deg = 3.5 / 466;
    auto first = ComputeTerrainPanorama(*model, view);
    benchmark::DoNotOptimize(first);
    for (auto _ : state) {
        auto panorama = ComputeTerrainPanorama(*model, view);
        benchmark::DoNotOptimize(panorama);
    }
}
BENCHMARK(BM_TerrainPictureColumns)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
