// How far reading and the whole draw stand above the floor of merely reading
// and decoding the file. Run: make bench (reports medians; compare as ratios).

#include "data/DrawSettings.h"
#include "draw/Draw.h"
#include "painting/PanoramaPainter.h"
#include "layout/PictureLayout.h"
#include "text/ShiftJisLines.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PictureBox.h"

#include "GeneratedDataFile.h"

#include <QStringDecoder>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::DataFile;

// The floor: the file into memory and one decoder call over all of it, nothing else.
void BM_ReadFloor(benchmark::State& state)
{
    const QString& path = DataFile().path();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("the generated file cannot be read");
        QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(file.readAll());
        benchmark::DoNotOptimize(text.size());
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

void BM_ComputePanorama(benchmark::State& state)
{
    const QString path = DataFile().path();
    const DrawInputs inputs{QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100"),
                            QStringLiteral("0"), QStringLiteral("14.7")};
    for (auto _ : state) {
        std::variant<Draw, DrawStatus> result = DrawDataFile(path, inputs, zoomCodeFull);
        if (!std::holds_alternative<Draw>(result))
            state.SkipWithError("the generated file did not draw");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ComputePanorama)->Unit(benchmark::kMicrosecond);

// Draws the generated file and paints it, as the window does, at the zoom `zoomOf(draw)` gives for each draw.
template <typename ZoomOf>
void DrawAndPaint(benchmark::State& state, ZoomOf zoomOf)
{
    const QString path = DataFile().path();
    const DrawInputs inputs{QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100"),
                            QStringLiteral("0"), QStringLiteral("14.7")};
    PictureBox picture(nullptr, pictureWidth_twips, pictureHeight_twips, pictureBackground(), GothicFont(9.75));
    int draws = 0;
    for (auto _ : state) {
        const std::variant<Draw, DrawStatus> result = DrawDataFile(path, inputs, zoomOf(++draws));
        const Draw* draw = std::get_if<Draw>(&result);
        if (!draw) {
            state.SkipWithError("the generated file did not draw");
            break;
        }
        PaintPanorama(picture.canvas(), draw->picture);
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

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
