#pragma once
// Reading a Shift-JIS text file line by line.
//
// Lines end with CR LF, LF or a lone CR; a last line without a line end is
// read too. Bytes that are not valid Shift-JIS never stop the reading: each
// becomes the substitute character U+001A, and a lead byte left alone at a
// line's end is dropped. The rest of the line is decoded as usual.

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

/// No data line comes near this; a longer "line" (a binary file, say) is
/// skipped instead of being gathered into memory. Counted without its line end.
constexpr qsizetype longestLine_bytes = qsizetype{1024} * 1024;

/// Shift-JIS (Windows variant): a lead byte and a trail byte in these ranges make one character.
constexpr bool IsShiftJisLeadByte(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsShiftJisTrailByte(uchar b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

/// A Shift-JIS decoder that keeps no state from one call to the next.
inline QStringDecoder MakeShiftJisDecoder() { return QStringDecoder("Shift_JIS", QStringDecoder::Flag::Stateless); }

enum class LineReadStatus {
    Read,        ///< every line was passed on
    CannotOpen,  ///< missing, a directory, or no permission
    ReadError,   ///< the device failed part-way
    Cancelled,   ///< the progress callback asked to stop
};

/// Told after each block read: bytes read so far and the input's size (0 when
/// it is not known, as for a pipe). Returning false stops the reading.
using LineReadProgress = std::function<bool(qint64 read_bytes, qint64 total_bytes)>;

/// Decodes Shift-JIS exactly as QStringDecoder("Shift_JIS", Stateless) does,
/// through a table made once from that decoder's own answers for every one-
/// and two-byte sequence; bytes the table does not hold (broken pairs, a lead
/// byte at the end) go to the decoder itself.
class ShiftJisDecoder {
public:
    ShiftJisDecoder() = default;
    // Not moved or copied: a moved QStringDecoder no longer notices errors.
    ShiftJisDecoder(const ShiftJisDecoder&) = delete;
    ShiftJisDecoder& operator=(const ShiftJisDecoder&) = delete;

    /// Room enough at `out` for what `bytes` of this size can decode to.
    qsizetype requiredSpace(qsizetype bytes) const;
    /// Writes the decoding of `bytes` at `out`; returns the end of what was written.
    char16_t* decode(QByteArrayView bytes, char16_t* out);
    QString decode(QByteArrayView bytes);
    /// Through the table alone, into room as for decode(), adding to `lineEnds` where each CR and LF is
    /// written: false, with `out` where it was, at a byte the table does not hold.
    bool decodeLines(QByteArrayView bytes, char16_t*& out, std::vector<const char16_t*>& lineEnds);

private:
    QStringDecoder decoder_{"Shift_JIS", QStringDecoder::Flag::Stateless};
};

/// The decoded lines of a device, a block at a time: what ForEachShiftJisLine
/// is made of. Its buffers stay for the next reading on the same thread.
class ShiftJisLineBlocks {
public:
    ShiftJisLineBlocks(QIODevice& device, const LineReadProgress& progress);
    ~ShiftJisLineBlocks();
    ShiftJisLineBlocks(const ShiftJisLineBlocks&) = delete;
    ShiftJisLineBlocks& operator=(const ShiftJisLineBlocks&) = delete;

    /// Reads and decodes the next block; false once the input has ended,
    /// failed or been cancelled (then see status()).
    bool next();
    /// The lines next() decoded, in order; valid until it is called again.
    const std::vector<QStringView>& lines() const;
    LineReadStatus status() const { return status_; }

    struct Buffers;

private:
    void take(bool inputEnded);
    bool takeAtOnce(bool inputEnded);
    void decodeLine(QByteArrayView bytes);

    QIODevice& device_;
    const LineReadProgress& progress_;
    Buffers* buffers_;
    std::unique_ptr<Buffers> ownBuffers_;  // only while another reading on this thread holds the kept ones
    qint64 read_bytes_ = 0;
    qint64 total_bytes_ = 0;
    bool skippingOverlongLine_ = false;
    bool ended_ = false;
    LineReadStatus status_ = LineReadStatus::Read;
};

/// Calls `onLine(QStringView line)` for every decoded line of `device` (open
/// for reading), in order; the view is valid during the call.
template <typename OnLine>
[[nodiscard]] LineReadStatus ForEachShiftJisLine(QIODevice& device, OnLine&& onLine, const LineReadProgress& progress = {})
{
    ShiftJisLineBlocks blocks(device, progress);
    while (blocks.next())
        for (const QStringView line : blocks.lines())
            onLine(line);
    return blocks.status();
}

/// As above for the file at `path`, opened and closed within this call on every path.
template <typename OnLine>
[[nodiscard]] LineReadStatus ForEachShiftJisLine(const QString& path, OnLine&& onLine, const LineReadProgress& progress = {})
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LineReadStatus::CannotOpen;
    return ForEachShiftJisLine(file, std::forward<OnLine>(onLine), progress);
}

/// One line with the bytes it was decoded from, for a reader that must point
/// at what was wrong with them.
struct ShiftJisLine {
    QByteArrayView bytes;   ///< without the line end; valid during the call only
    QString text;           ///< as ForEachShiftJisLine passes it on
    bool invalid = false;   ///< some bytes were not Shift-JIS: substituted or dropped
    bool overlong = false;  ///< beyond the line limit: skipped by ForEachShiftJisLine, bytes and text empty
};

/// As ForEachShiftJisLine, but passes on every line, the overlong ones included, with its bytes.
[[nodiscard]] LineReadStatus ForEachShiftJisLineWithBytes(QIODevice& device,
                                                          const std::function<void(const ShiftJisLine& line)>& onLine,
                                                          const LineReadProgress& progress = {});
