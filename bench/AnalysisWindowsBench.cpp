// The visibility window over the generated file against BM_Visibility: what
// opening it, and judging again as the user types a margin, add to the
// verdicts themselves (filling and sorting a thousand rows).

#include "GeneratedDataFile.h"

#include "analysis/VisibilityWindow.h"
#include "data/DrawSettings.h"
#include "draw/Draw.h"
#include "ui/EntryField.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <utility>
#include <variant>

namespace {

// The draw BM_ComputePanorama times; none when the file did not draw.
std::optional<Draw> DrawGenerated()
{
    const DrawInputs inputs{QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100"),
                            QStringLiteral("0"), QStringLiteral("14.7")};
    std::variant<Draw, DrawStatus> drawn = DrawDataFile(bench::DataFile().path(), inputs, zoomCodeFull);
    if (Draw* draw = std::get_if<Draw>(&drawn))
        return std::move(*draw);
    return std::nullopt;
}

void BM_OpenVisibilityWindow(benchmark::State& state)
{
    const std::optional<Draw> drawn = DrawGenerated();
    if (!drawn) {
        state.SkipWithError("the generated file did not draw");
        return;
    }
    for (auto _ : state) {
        VisibilityWindow window(nullptr, *drawn, 10);
        benchmark::DoNotOptimize(&window);
    }
}
BENCHMARK(BM_OpenVisibilityWindow)->Unit(benchmark::kMicrosecond);

void BM_JudgeAgainForAMargin(benchmark::State& state)
{
    const std::optional<Draw> drawn = DrawGenerated();
    if (!drawn) {
        state.SkipWithError("the generated file did not draw");
        return;
    }
    VisibilityWindow window(nullptr, *drawn, 10);
    auto* margin = window.findChild<EntryField*>(QStringLiteral("txtMargin"));
    int typed = 0;
    for (auto _ : state)
        margin->setText(QString::number(10 + (++typed % 2)));
}
BENCHMARK(BM_JudgeAgainForAMargin)->Unit(benchmark::kMicrosecond);

}  // namespace
