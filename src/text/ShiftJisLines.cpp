#include "text/ShiftJisLines.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Large enough that a whole data file is usually one read.
constexpr qint64 readChunk_bytes = qint64{64} * 1024;

constexpr bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Finds the line ends of the bytes from left to right: the next CR and the
// next LF are each searched with the library's fast search and kept until
// passed, so bytes without any CR are not searched again for every line.
class LineEndFinder {
    static constexpr char cr = '\r';
    static constexpr char lf = '\n';

public:
    explicit LineEndFinder(QByteArrayView text)
        : text_(text)
    {
    }
    /// The first CR or LF at or after `from`; the text's size when there is none.
    qsizetype next(qsizetype from)
    {
        if (nextCr_ < from)
            nextCr_ = find(cr, from);
        if (nextLf_ < from)
            nextLf_ = find(lf, from);
        return std::min(nextCr_, nextLf_);
    }

private:
    qsizetype find(char c, qsizetype from) const
    {
        const qsizetype at = text_.indexOf(c, from);
        return at < 0 ? text_.size() : at;
    }
    QByteArrayView text_;
    qsizetype nextCr_ = -1;
    qsizetype nextLf_ = -1;
};

constexpr bool IsLeadByte(char c) { return IsShiftJisLeadByte(static_cast<uchar>(c)); }

// Whether the line's last byte is a lead byte that starts a character: it
// would take the line end as its second byte when a whole block is decoded.
// Any byte after a lead byte ends the character, so a forward pass decides.
bool EndsWithLoneLeadByte(QByteArrayView line)
{
    if (line.isEmpty() || !IsLeadByte(line.back()))
        return false;
    qsizetype i = 0;
    while (i < line.size() - 1)
        i += IsLeadByte(line[i]) ? 2 : 1;
    return i == line.size() - 1;
}

// Finds the complete lines of `pending`: calls onLine(start, end, overlong)
// for each, `end` where its line end begins, and returns how many bytes they
// take with their line ends. A CR at the very end waits for more bytes unless
// the input has ended: an LF there would make it one CR LF. The first line
// after an overlong gathering is the rest of that overlong line.
template <typename OnLine>
qsizetype SplitLines(const QByteArray& pending, bool inputEnded, bool& skippingOverlongLine, OnLine&& onLine)
{
    qsizetype start = 0;
    LineEndFinder lineEnds{QByteArrayView(pending)};
    for (;;) {
        const qsizetype end = lineEnds.next(start);
        if (end == pending.size())
            break;
        qsizetype next = end + 1;
        if (pending[end] == '\r') {
            if (next == pending.size() && !inputEnded)
                break;
            if (next < pending.size() && pending[next] == '\n')
                ++next;
        }
        onLine(start, end, skippingOverlongLine || end - start > longestLine_bytes);
        skippingOverlongLine = false;
        start = next;
    }
    return start;
}

// Drops the bytes of the lines passed on; a rest longer than any line could
// be is dropped too, and the line it starts is then skipped to its end.
void KeepRest(QByteArray& pending, qsizetype passed, bool& skippingOverlongLine)
{
    pending.remove(0, passed);
    const qsizetype waitingCr = pending.endsWith('\r') ? 1 : 0;
    if (pending.size() - waitingCr > longestLine_bytes) {
        skippingOverlongLine = true;
        pending = waitingCr ? QByteArray(1, '\r') : QByteArray();  // it may end the line
    }
}

// Decodes whole blocks of complete lines with one decoder call each and
// passes the lines on as views into the decoded block. Decoding a block
// gives what decoding each line alone gives, once a lone lead byte at a
// line's end is taken out: line ends are single bytes that no other
// character can swallow.
class BlockReader {
public:
    explicit BlockReader(const std::function<void(QStringView line)>& onLine)
        : onLine_(onLine)
    {
    }

    // Passes on every complete line of `pending` and keeps the rest.
    void take(QByteArray& pending, bool inputEnded)
    {
        const QByteArrayView bytes(pending);
        qsizetype blockStart = -1;  // where the lines to decode begin
        bool lonelyLeadBytes = false;
        auto decodeUpTo = [&](qsizetype blockEnd) {
            if (blockStart >= 0)
                decodeLines(bytes.sliced(blockStart, blockEnd - blockStart), lonelyLeadBytes);
            blockStart = -1;
            lonelyLeadBytes = false;
        };
        const qsizetype passed = SplitLines(
            pending, inputEnded, skippingOverlongLine_, [&](qsizetype start, qsizetype end, bool overlong) {
                if (overlong) {
                    decodeUpTo(start);
                    return;
                }
                if (blockStart < 0)
                    blockStart = start;
                lonelyLeadBytes |= EndsWithLoneLeadByte(bytes.sliced(start, end - start));
            });
        decodeUpTo(passed);
        KeepRest(pending, passed, skippingOverlongLine_);
    }

    // The last line, without a line end.
    void takeLast(const QByteArray& rest)
    {
        if (rest.isEmpty() || skippingOverlongLine_)
            return;
        const QString line = decoder_.decode(rest);  // stateless: a lone lead byte at the end is dropped
        onLine_(line);
    }

private:
    void decodeLines(QByteArrayView lines, bool lonelyLeadBytes)
    {
        // Taking a lone lead byte out can bring a CR and an LF together: the
        // bytes, not the decoded text, then say how long each line end is.
        endLengths_.clear();
        if (lonelyLeadBytes) {
            scratch_.clear();
            qsizetype start = 0;
            while (start < lines.size()) {
                const qsizetype end
                    = std::find_if(lines.begin() + start, lines.end(), [](char c) { return IsLineEnd(c); })
                    - lines.begin();
                const QByteArrayView line = lines.sliced(start, end - start);
                scratch_.append(EndsWithLoneLeadByte(line) ? line.chopped(1) : line);
                const qsizetype endLength
                    = lines[end] == '\r' && end + 1 < lines.size() && lines[end + 1] == '\n' ? 2 : 1;
                scratch_.append(lines.sliced(end, endLength));
                endLengths_.push_back(endLength);
                start = end + endLength;
            }
            lines = scratch_;
        }
        decoded_ = decoder_.decode(lines);
        const QStringView text(decoded_);
        // Decoded lines are short: a plain scan beats a search call per line.
        const char16_t* const characters = text.utf16();
        qsizetype start = 0;
        for (size_t n = 0; start < text.size(); ++n) {
            qsizetype end = start;
            while (end < text.size() && characters[end] != u'\r' && characters[end] != u'\n')
                ++end;
            onLine_(text.sliced(start, end - start));
            if (lonelyLeadBytes)
                start = end + endLengths_[n];
            else
                start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
        }
    }

    const std::function<void(QStringView line)>& onLine_;
    QStringDecoder decoder_ = ShiftJisDecoder();
    QByteArray scratch_;
    std::vector<qsizetype> endLengths_;
    QString decoded_;
    bool skippingOverlongLine_ = false;
};

// Makes `text` a copy of `characters`, in its own room when no one else holds it.
void SetText(QString& text, QStringView characters)
{
    if (!text.isDetached()) {
        text = characters.toString();
        return;
    }
    text.resize(characters.size());
    std::copy(characters.begin(), characters.end(), text.begin());
}

// Each line with its bytes, an overlong line passed on as one. The complete
// lines of a block are decoded with one decoder call, as BlockReader does;
// only a block where that call meets a bad byte, or a lone lead byte at a
// line's end, is decoded line by line, so that each line's own decoding
// tells whether its bytes were valid. The lines are split as BlockReader
// splits them.
class ByteLineReader {
public:
    explicit ByteLineReader(const std::function<void(const ShiftJisLine& line)>& onLine)
        : onLine_(onLine)
    {
    }

    void take(QByteArray& pending, bool inputEnded)
    {
        const QByteArrayView bytes(pending);
        spans_.clear();
        const qsizetype passed = SplitLines(pending, inputEnded, skippingOverlongLine_,
                                            [&](qsizetype start, qsizetype end, bool overlong) {
                                                spans_.push_back({start, end, overlong});
                                            });
        for (size_t first = 0; first < spans_.size();) {
            if (spans_[first].overlong) {
                pass(QByteArrayView(), true);
                ++first;
                continue;
            }
            size_t last = first;
            bool lonelyLeadBytes = false;
            for (; last < spans_.size() && !spans_[last].overlong; ++last)
                lonelyLeadBytes |= EndsWithLoneLeadByte(bytes.sliced(spans_[last].start, spans_[last].length()));
            passLines(bytes, first, last, lonelyLeadBytes);
            first = last;
        }
        KeepRest(pending, passed, skippingOverlongLine_);
    }

    void takeLast(const QByteArray& rest)
    {
        if (skippingOverlongLine_)
            pass(QByteArrayView(), true);
        else if (!rest.isEmpty())
            pass(QByteArrayView(rest), false);
    }

private:
    struct Span {
        qsizetype start;
        qsizetype end;  // where its line end begins
        bool overlong;
        qsizetype length() const { return end - start; }
    };

    // Passes on the lines spans_[first, last), none of them overlong.
    void passLines(QByteArrayView bytes, size_t first, size_t last, bool lonelyLeadBytes)
    {
        if (!lonelyLeadBytes) {
            const qsizetype blockStart = spans_[first].start;
            const QByteArrayView lines = bytes.sliced(blockStart, spans_[last - 1].end - blockStart);
            // Into the same buffer block after block.
            block_.resize(decoder_->requiredSpace(lines.size()));
            block_.resize(decoder_->appendToBuffer(block_.data(), lines) - block_.constData());
            if (!decoder_->hasError()) {
                // Line ends are single bytes that decode to themselves: the bytes say how long each one is.
                const QStringView text(block_);
                const char16_t* const characters = text.utf16();
                qsizetype at = 0;
                for (size_t n = first; n < last; ++n) {
                    qsizetype end = at;
                    while (end < text.size() && characters[end] != u'\r' && characters[end] != u'\n')
                        ++end;
                    line_.bytes = bytes.sliced(spans_[n].start, spans_[n].length());
                    SetText(line_.text, text.sliced(at, end - at));
                    line_.invalid = false;
                    line_.overlong = false;
                    onLine_(line_);
                    if (n + 1 < last)
                        at = end + (spans_[n + 1].start - spans_[n].end);
                }
                return;
            }
            restartDecoder();
        }
        for (size_t n = first; n < last; ++n)
            pass(bytes.sliced(spans_[n].start, spans_[n].length()), false);
    }

    void pass(QByteArrayView bytes, bool overlong)
    {
        line_.bytes = bytes;
        line_.overlong = overlong;
        line_.text = overlong ? QString() : QString(decoder_->decode(bytes));
        line_.invalid = decoder_->hasError();
        if (line_.invalid)
            restartDecoder();
        onLine_(line_);
    }

    // A decoder's error stays set, and one that was moved or assigned no longer
    // notices errors at all (its converter still reports to the old place), so
    // a fresh one is made where the old one stood.
    void restartDecoder() { decoder_.emplace("Shift_JIS", QStringDecoder::Flag::Stateless); }

    const std::function<void(const ShiftJisLine& line)>& onLine_;
    std::optional<QStringDecoder> decoder_{std::in_place, "Shift_JIS", QStringDecoder::Flag::Stateless};
    std::vector<Span> spans_;
    QString block_;
    ShiftJisLine line_;
    bool skippingOverlongLine_ = false;
};

// Reads `device` to its end in blocks and hands them to `reader`.
template <typename Reader>
LineReadStatus ReadBlocks(QIODevice& device, Reader& reader, const LineReadProgress& progress)
{
    QByteArray pending;
    qint64 read_bytes = 0;
    const qint64 total_bytes = device.isSequential() ? 0 : device.size();
    for (;;) {
        // Straight onto the end of what is pending: no block of its own to allocate and copy.
        const qsizetype kept = pending.size();
        pending.resize(kept + readChunk_bytes);
        const qint64 got = device.read(pending.data() + kept, readChunk_bytes);
        pending.resize(kept + std::max<qint64>(got, 0));
        if (got <= 0) {
            const auto* file = qobject_cast<QFileDevice*>(&device);
            if (got < 0 || (file && file->error() != QFileDevice::NoError))
                return LineReadStatus::ReadError;
            break;  // a file read blocks until data or the end, pipes and terminals too
        }
        read_bytes += got;
        reader.take(pending, false);
        if (progress && !progress(read_bytes, total_bytes))
            return LineReadStatus::Cancelled;
    }
    reader.take(pending, true);
    reader.takeLast(pending);
    return LineReadStatus::Read;
}

}  // namespace

LineReadStatus ForEachShiftJisLine(QIODevice& device, const std::function<void(QStringView line)>& onLine,
                                   const LineReadProgress& progress)
{
    BlockReader reader(onLine);
    return ReadBlocks(device, reader, progress);
}

LineReadStatus ForEachShiftJisLine(const QString& path, const std::function<void(QStringView line)>& onLine,
                                   const LineReadProgress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LineReadStatus::CannotOpen;
    return ForEachShiftJisLine(file, onLine, progress);
}

LineReadStatus ForEachShiftJisLineWithBytes(QIODevice& device,
                                            const std::function<void(const ShiftJisLine& line)>& onLine,
                                            const LineReadProgress& progress)
{
    ByteLineReader reader(onLine);
    return ReadBlocks(device, reader, progress);
}
