// The photo overlay: solving the camera as matches are set, and one redraw
// of the overlay on a 24-megapixel photo shown scaled in a window, which
// happens at every move of a match. Run: make bench.

#include "camera/CameraSolve.h"
#include "camera/OverlayReport.h"
#include "camera/OverlayScene.h"
#include "command/CommandLine.h"
#include "overlay/OverlayPainter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Sample {
    Draw draw;
    CameraPose camera;
    std::vector<CameraMatch> seen;  ///< every drawn point the camera has in its 6000 × 4000 frame
};

const ImageSize photoSize{6000, 4000};

const Sample& TheSample()
{
    static const std::unique_ptr<Sample> sample = [] {
        QBuffer in, out, err;
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        Command::Streams streams{in, out, err};
        auto loaded = Command::LoadDraw(QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd"), {}, streams);
        auto s = std::make_unique<Sample>();
        s->draw = std::move(std::get<Draw>(loaded));
        const PointTable& table = s->draw.points;
        const Direction summit = PointDirection(table, 6, s->draw.heights);
        s->camera = {summit.azimuth_deg + 0.3, summit.elevation_deg - 0.5, 3, 52000, 0};
        for (int number = 0; number <= highestFilePointNumber; ++number) {
            if (!IsDrawnPoint(table, number))
                continue;
            const Direction direction = PointDirection(table, number, s->draw.heights);
            if (const auto pixel = Project(s->camera, photoSize, direction); pixel && InFrame(photoSize, *pixel))
                s->seen.push_back({number, direction, *pixel});
        }
        return s;
    }();
    return *sample;
}

// 2 to 10 matches spread over the seen points, the ones after the second a little off.
void BM_SolveCamera(benchmark::State& state)
{
    const Sample& sample = TheSample();
    const size_t count = size_t(state.range(0));
    if (sample.seen.size() < count) {
        state.SkipWithError("too few points in the frame");
        return;
    }
    CameraSolveRequest request{photoSize, {}, std::nullopt, false};
    for (size_t i = 0; i < count; ++i) {
        CameraMatch match = sample.seen[i * (sample.seen.size() - 1) / (count - 1)];
        if (i >= 2)
            match.pixel.x_px += (i % 2 == 0 ? 0.4 : -0.4);
        request.matches.push_back(match);
    }
    for (auto _ : state) {
        const CameraSolveResult result = SolveCamera(request);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SolveCamera)->DenseRange(2, 10)->Unit(benchmark::kMicrosecond);

// The photo is scaled to the window once; a redraw paints that copy, finds
// where the points and lines fall, and paints the overlay over it.
void BM_OverlayRedraw(benchmark::State& state)
{
    const Sample& sample = TheSample();
    QImage photo(int(photoSize.width_px), int(photoSize.height_px), QImage::Format_RGB32);
    photo.fill(QColor(150, 190, 230));
    const QSize window(1600, 1067);
    const QImage shown = photo.scaled(window, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const double scale = shown.width() / photoSize.width_px;
    QImage screen(window, QImage::Format_RGB32);
    const PointTable& table = sample.draw.points;
    const CameraSolution solution{sample.camera, {}, 0};
    const QString caption = OverlayCaption(QStringLiteral("高尾山"), QStringLiteral("35.37310"),
                                           QStringLiteral("139.14370"), QStringLiteral("599"), solution, photoSize);
    for (auto _ : state) {
        const OverlayScene scene
            = ComputeOverlayScene(table, sample.draw.picture.segments, sample.draw.heights, sample.camera, photoSize);
        QPainter painter(&screen);
        painter.drawImage(0, 0, shown);
        PaintOverlay(painter, {&scene, &table, caption}, scale, shown.width(), shown.height());
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_OverlayRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
