// The analysis windows over the generated file: opening them (made, filled,
// shown and painted once), judging again as the user types a margin, and
// the data check with its window, each within a frame; and the open
// dialog's first showing, which comes before any of them.

#include "GeneratedDataFile.h"

#include "analysis/DataCheckWindow.h"
#include "analysis/VisibilityWindow.h"
#include "data/DrawSettings.h"
#include "dialogs/frmFO.h"
#include "draw/Draw.h"
#include "lint/DataFileLint.h"
#include "ui/EntryField.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <variant>

namespace {

// The draw BM_ComputePanorama times; none when the file did not draw.
std::shared_ptr<const Draw> DrawGenerated()
{
    const DrawInputs inputs{QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100"),
                            QStringLiteral("0"), QStringLiteral("14.7")};
    std::variant<Draw, DrawStatus> drawn = DrawDataFile(bench::DataFile().path(), inputs, zoomCodeFull);
    if (Draw* draw = std::get_if<Draw>(&drawn))
        return std::make_shared<const Draw>(std::move(*draw));
    return nullptr;
}

void BM_OpenVisibilityWindow(benchmark::State& state)
{
    const std::shared_ptr<const Draw> drawn = DrawGenerated();
    if (!drawn) {
        state.SkipWithError("the generated file did not draw");
        return;
    }
    for (auto _ : state) {
        VisibilityWindow window(nullptr, 10);
        window.showDraw(drawn);
        window.show();
        window.repaint();
    }
}
BENCHMARK(BM_OpenVisibilityWindow)->Unit(benchmark::kMicrosecond);

void BM_JudgeAgainForAMargin(benchmark::State& state)
{
    const std::shared_ptr<const Draw> drawn = DrawGenerated();
    if (!drawn) {
        state.SkipWithError("the generated file did not draw");
        return;
    }
    VisibilityWindow window(nullptr, 10);
    window.showDraw(drawn);
    window.show();
    auto* margin = window.findChild<EntryField*>(QStringLiteral("txtMargin"));
    int typed = 0;
    for (auto _ : state) {
        // Margins far apart, so that verdicts change with each.
        margin->setText(QString::number(++typed % 2 == 0 ? 10 : 300));
        window.repaint();
    }
}
BENCHMARK(BM_JudgeAgainForAMargin)->Unit(benchmark::kMicrosecond);

// A data file of a thousand point lines the check finds fault with, one finding each: elevations that
// are no number, and every tenth with a long name, whose message wraps in the list.
class FaultyDataFile {
public:
    static constexpr int faultyLines = 1000;

    FaultyDataFile()
    {
        QByteArray bytes = "; faulty\r\nview 35.12340 139.12340 100 X\r\n";
        for (int n = 0; n < faultyLines; ++n) {
            const QByteArray name = n % 10 == 0 ? QByteArray(60, 'a') + QByteArray::number(n) : "p" + QByteArray::number(n);
            bytes += name + " 35.2000 139.1000 x" + QByteArray::number(n) + " &" + QByteArray::number(n % 1000).rightJustified(3, '0')
                + "\r\n";
        }
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    QString path() const { return dir_.filePath(QStringLiteral("faulty.kzd")); }

private:
    QTemporaryDir dir_;
};

void BM_OpenDataCheckWindow(benchmark::State& state)
{
    const FaultyDataFile file;
    size_t findings = 0;
    // The check and its window, as the menu item runs them (the check on a worker thread there).
    for (auto _ : state) {
        const LintResult result = LintDataFile(file.path(), {}, {}, DataCheckWindow::listedFindings);
        if (result.status != LineReadStatus::Read || result.findings.size() < size_t(FaultyDataFile::faultyLines)) {
            state.SkipWithError("the faulty file did not give its findings");
            return;
        }
        DataCheckWindow window(nullptr);
        window.showResult(file.path(), result);
        window.show();
        window.repaint();
        findings = result.findings.size();
    }
    state.counters["findings"] = double(findings);
}
BENCHMARK(BM_OpenDataCheckWindow)->Unit(benchmark::kMicrosecond);

void BM_FirstShowingOfOpenDialog(benchmark::State& state)
{
    // Listing the shipped samples, as `make run` starts in them.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(KZPANO_SAMPLES_DIR));
    for (auto _ : state) {
        frmFO dialog(nullptr);
        // Gone once it has been shown and painted: the loop has handled the showing's events.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.repaint();
            dialog.reject();
        });
        benchmark::DoNotOptimize(dialog.showModal());
    }
    QDir::setCurrent(before);
}
BENCHMARK(BM_FirstShowingOfOpenDialog)->Unit(benchmark::kMicrosecond);
// The very first showing in the process, as the user meets it after the start (run it alone:
// --benchmark_filter=BM_OpenDialogFirstInProcess).
BENCHMARK(BM_FirstShowingOfOpenDialog)->Name("BM_OpenDialogFirstInProcess")->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
