// How far reading and the whole draw stand above the floor of merely reading
// and decoding the file. Run: make bench (reports medians; compare as ratios).

#include "data/DrawSettings.h"
#include "draw/Draw.h"
#include "layout/PictureLayout.h"
#include "painting/PanoramaPainter.h"
#include "text/ShiftJisLines.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PictureBox.h"

#include "GeneratedDataFile.h"

#include <QStringDecoder>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using bench::DataFile;

// The floor: the file into memory and one decoder call over all of it, nothing else.
qsizetype ReadFloorOnce(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    return text.size();
}

const DrawInputs& GeneratedInputs()
{
    static const DrawInputs inputs{QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100"),
                                   QStringLiteral("0"), QStringLiteral("14.7")};
    return inputs;
}

void BM_ReadFloor(benchmark::State& state)
{
    const QString& path = DataFile().path();
    for (auto _ : state) {
        const qsizetype characters = ReadFloorOnce(path);
        if (characters < 0)
            state.SkipWithError("the generated file cannot be read");
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMicrosecond);

void BM_ReadDataFile(benchmark::State& state)
{
    const QString& path = DataFile().path();
    for (auto _ : state) {
        qsizetype characters = 0;
        if (ForEachShiftJisLine(path, [&](QStringView line) { characters += line.size(); }) != LineReadStatus::Read)
            state.SkipWithError("the generated file cannot be read");
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMicrosecond);

// The computation of the generated file's draw, let go of again; false when it did not draw.
bool ComputeOnce(const QString& path)
{
    std::variant<Draw, DrawStatus> result = DrawDataFile(path, GeneratedInputs(), zoomCodeFull);
    benchmark::DoNotOptimize(result);
    return std::holds_alternative<Draw>(result);
}

void BM_ComputePanorama(benchmark::State& state)
{
    const QString path = DataFile().path();
    for (auto _ : state)
        if (!ComputeOnce(path))
            state.SkipWithError("the generated file did not draw");
}
BENCHMARK(BM_ComputePanorama)->Unit(benchmark::kMicrosecond);

PictureBox MakePicture()
{
    return PictureBox(nullptr, pictureWidth_twips, pictureHeight_twips, pictureBackground(), GothicFont(9.75));
}

// Draws the generated file at `zoomCode` and paints it, as the window does; false when it did not draw.
bool DrawAndPaintOnce(PictureBox& picture, const QString& path, int16_t zoomCode)
{
    const std::variant<Draw, DrawStatus> result = DrawDataFile(path, GeneratedInputs(), zoomCode);
    const Draw* draw = std::get_if<Draw>(&result);
    if (!draw)
        return false;
    PaintPanorama(picture.canvas(), draw->picture);
    benchmark::DoNotOptimize(picture.image().constBits());
    return true;
}

// Draws the generated file and paints it, as the window does, at the zoom `zoomOf(draw)` gives for each draw.
template <typename ZoomOf> void DrawAndPaint(benchmark::State& state, ZoomOf zoomOf)
{
    const QString path = DataFile().path();
    PictureBox picture = MakePicture();
    int draws = 0;
    for (auto _ : state) {
        if (!DrawAndPaintOnce(picture, path, zoomOf(++draws))) {
            state.SkipWithError("the generated file did not draw");
            break;
        }
    }
}

// The floor, the computation and the draw of BM_ReadFloor, BM_ComputePanorama and BM_DrawPanorama in
// turn, each timed alone, and their ratios. This machine's speed drifts by half from one second to the
// next; benchmarks run one after another, or even interleaved, meet different speeds, while the three
// here always meet the same one.
void BM_DrawRatios(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QString path = DataFile().path();
    PictureBox picture = MakePicture();
    Clock::duration floor{};
    Clock::duration compute{};
    Clock::duration draw{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(ReadFloorOnce(path));
        const Clock::time_point read = Clock::now();
        const bool computedOnce = ComputeOnce(path);
        const Clock::time_point computed = Clock::now();
        const bool drawn = DrawAndPaintOnce(picture, path, zoomCodeFull);
        const Clock::time_point painted = Clock::now();
        if (!computedOnce || !drawn) {
            state.SkipWithError("the generated file did not draw");
            break;
        }
        floor += read - start;
        compute += computed - read;
        draw += painted - computed;
    }
    const auto microseconds = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count()
            / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    };
    state.counters["floor_us"] = microseconds(floor);
    state.counters["compute_us"] = microseconds(compute);
    state.counters["draw_us"] = microseconds(draw);
    state.counters["compute/floor"] = microseconds(compute) / microseconds(floor);
    state.counters["draw/compute"] = microseconds(draw) / microseconds(compute);
}
BENCHMARK(BM_DrawRatios)->Unit(benchmark::kMicrosecond);

// The draw as the main window runs it: the computation, then painting into the picture's image.
void BM_DrawPanorama(benchmark::State& state)
{
    DrawAndPaint(state, [](int) { return zoomCodeFull; });
}
BENCHMARK(BM_DrawPanorama)->Unit(benchmark::kMicrosecond);

// The draw when the picture changes every time (two zooms in turn): the painting itself, never skipped.
void BM_DrawChangingPanorama(benchmark::State& state)
{
    DrawAndPaint(state, [](int draw) { return draw % 2 == 0 ? zoomCodeFull : zoomCodeThree; });
}
BENCHMARK(BM_DrawChangingPanorama)->Unit(benchmark::kMicrosecond);

}  // namespace
