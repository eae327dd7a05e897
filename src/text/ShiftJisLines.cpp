#include "text/ShiftJisLines.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Large enough that a whole data file is usually one read.
constexpr qint64 readChunk_bytes = 64 * 1024;
// No data line comes near this; a longer "line" (a binary file, say) is
// skipped instead of being gathered into memory.
constexpr qsizetype longestLine_bytes = 1024 * 1024;

}  // namespace

LineReadStatus ForEachShiftJisLine(const QString& path, const std::function<void(const QString& line)>& onLine)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LineReadStatus::CannotOpen;

    // Stateless: each line decodes on its own, so a broken line cannot spoil the next.
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    QByteArray pending;
    bool skippingOverlongLine = false;
    auto emitLine = [&](QByteArrayView bytes) {
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        onLine(decoder.decode(bytes));
    };

    for (;;) {
        const QByteArray chunk = file.read(readChunk_bytes);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return LineReadStatus::ReadError;
            break;
        }
        pending += chunk;
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
            if (!skippingOverlongLine && end - start <= longestLine_bytes)
                emitLine(QByteArrayView(pending).sliced(start, end - start));
            skippingOverlongLine = false;
            start = end + 1;
        }
        pending.remove(0, start);
        if (pending.size() > longestLine_bytes) {
            skippingOverlongLine = true;
            pending.clear();
        }
    }
    if (!pending.isEmpty() && !skippingOverlongLine)
        emitLine(pending);
    return LineReadStatus::Read;
}
