#pragma once
// Reading a Shift-JIS text file line by line.
//
// Lines end with CR LF, LF or a lone CR; a last line without a line end is
// read too. Bytes that are not valid Shift-JIS never stop the reading: each
// becomes the substitute character U+001A, and a lead byte left alone at a
// line's end is dropped. The rest of the line is decoded as usual.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <functional>

class QIODevice;

/// No data line comes near this; a longer "line" (a binary file, say) is
/// skipped instead of being gathered into memory. Counted without its line end.
constexpr qsizetype longestLine_bytes = qsizetype{1024} * 1024;

/// Shift-JIS (Windows variant): a lead byte and a trail byte in these ranges make one character.
constexpr bool IsShiftJisLeadByte(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsShiftJisTrailByte(uchar b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

/// A Shift-JIS decoder that keeps no state from one call to the next.
inline QStringDecoder ShiftJisDecoder() { return QStringDecoder("Shift_JIS", QStringDecoder::Flag::Stateless); }

enum class LineReadStatus {
    Read,        ///< every line was passed on
    CannotOpen,  ///< missing, a directory, or no permission
    ReadError,   ///< the device failed part-way
    Cancelled,   ///< the progress callback asked to stop
};

/// Told after each block read: bytes read so far and the input's size (0 when
/// it is not known, as for a pipe). Returning false stops the reading.
using LineReadProgress = std::function<bool(qint64 read_bytes, qint64 total_bytes)>;

/// Calls `onLine` for every decoded line of `device` (open for reading), in
/// order; the view is valid during the call.
[[nodiscard]] LineReadStatus ForEachShiftJisLine(QIODevice& device, const std::function<void(QStringView line)>& onLine,
                                                 const LineReadProgress& progress = {});

/// As above for the file at `path`, opened and closed within this call on every path.
[[nodiscard]] LineReadStatus ForEachShiftJisLine(const QString& path,
                                                 const std::function<void(QStringView line)>& onLine,
                                                 const LineReadProgress& progress = {});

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
