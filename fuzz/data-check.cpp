// The data check on arbitrary bytes: read once, read twice and copied from a
// pipe, it tells the same findings in the same order, each within its line.

#include "FuzzSupport.h"

#include "lint/DataFileLint.h"

#include <QBuffer>

#include <algorithm>

namespace {

// Reads as a pipe does: once, without a size.
class PipeDevice : public QIODevice {
public:
    explicit PipeDevice(const QByteArray& bytes)
        : bytes_(bytes)
    {
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(bytes_.size()) - at_);
        std::copy_n(bytes_.constData() + at_, n, data);
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

QStringList Told(QIODevice& device, qsizetype held_bytes)
{
    QStringList told;
    qsizetype lastLine = 0;
    qsizetype lastColumn = 0;
    const LintStatus status = StreamLintFindings(
        device, QStringLiteral("f.kzd"), {},
        [&](const LintFinding& f) {
            Require(f.line >= 1 && f.column >= 1, "a finding stands on a line and a column");
            Require(f.line > lastLine || (f.line == lastLine && f.column >= lastColumn),
                    "findings come by line, then column");
            lastLine = f.line;
            lastColumn = f.column;
            told << QStringLiteral("%1 %2:%3 %4 | %5")
                        .arg(f.code, QString::number(f.line), QString::number(f.column), f.message, f.lineText);
        },
        {{}, held_bytes});
    Require(status.status == LineReadStatus::Read, "the bytes are checked to their end");
    return told;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    QByteArray copy = bytes;
    QBuffer once(&copy);
    once.open(QIODevice::ReadOnly);
    const QStringList expected = Told(once, heldLintFindings_bytes);

    QBuffer twice(&copy);
    twice.open(QIODevice::ReadOnly);
    Require(Told(twice, 0) == expected, "read twice, the check tells what one reading tells");
    PipeDevice pipe(bytes);
    pipe.open(QIODevice::ReadOnly);
    Require(Told(pipe, 0) == expected, "copied from a pipe, the check tells what the file tells");
    return 0;
}
