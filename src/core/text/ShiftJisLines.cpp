#include "text/ShiftJisLines.h"

#include "text/Sse2.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Large enough that a whole data file is usually one read.
constexpr qint64 readChunk_bytes = qint64{64} * 1024;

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
        // memchr itself: the view's search of one byte went through the general substring search first.
        if (from >= text_.size())
            return text_.size();
        const char* const begin = text_.data();
        const auto* at = static_cast<const char*>(std::memchr(begin + from, c, size_t(text_.size() - from)));
        return at ? qsizetype(at - begin) : text_.size();
    }
    QByteArrayView text_;
    qsizetype nextCr_ = -1;
    qsizetype nextLf_ = -1;
};

constexpr bool IsPrintableAscii(unsigned char b) { return unsigned(b - ' ') < unsigned(0x7f - ' '); }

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
    // Moved to the front rather than removed: the block keeps its room for the next read.
    const qsizetype rest = pending.size() - passed;
    if (passed > 0) {
        std::memmove(pending.data(), pending.constData() + passed, size_t(rest));
        pending.resize(rest);
    }
    const qsizetype waitingCr = pending.endsWith('\r') ? 1 : 0;
    if (pending.size() - waitingCr > longestLine_bytes) {
        skippingOverlongLine = true;
        pending = waitingCr ? QByteArray(1, '\r') : QByteArray();  // it may end the line
    }
}

// What the decoder gives for every one- and two-byte sequence that decodes
// to one character without an error. Such a sequence decodes the same
// wherever it stands: the decoder keeps nothing from one character to the next.
// A lead byte's row of pairs is asked of the decoder when a text first has
// it: a file uses few of them, and the whole table took 65 000 decoder calls.
class ShiftJisTable {
public:
    static constexpr char16_t uncovered = 0xffff;  // a noncharacter: no byte decodes to it

    ShiftJisTable()
    {
        printableAsciiIsItself_ = true;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            single_[size_t(b)] = characterOf(QByteArrayView(&byte, 1));
            // Only a byte that is no character alone may lead a pair.
            rows_[size_t(b)] = single_[size_t(b)] == uncovered ? &notYetAsked_ : nullptr;
            if (b >= ' ' && b < 0x7f)  // some control bytes are not: 0x1a, 0x1c and 0x7f swap places
                printableAsciiIsItself_ = printableAsciiIsItself_ && single_[size_t(b)] == b;
        }
    }

    // Writes the characters of `bytes` at `out` and moves it past them; false,
    // with `out` where it was, at a byte the table does not hold.
    bool decode(QByteArrayView bytes, char16_t*& out)
    {
        return decode(bytes, out, [](const char16_t*) {});
    }

    // As above, calling onLineEnd(at) with where each CR or LF is written.
    template <typename OnLineEnd>
    bool decode(QByteArrayView bytes, char16_t*& out, const OnLineEnd& onLineEnd)
    {
        const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype n = bytes.size();
        char16_t* o = out;
        qsizetype i = 0;
        const bool wordAtATime = printableAsciiIsItself_;
        // The tables by plain pointers: through the thread's table the compiler found them anew for every byte.
        const char16_t* const single = single_.data();
        const Row* const* const rows = rows_.data();
        while (i < n) {
            // Eight bytes at a time: flagged is a byte with its high bit set, below a blank, or DEL.
            // A borrow or carry can flag a byte only above a flagged one, so the lowest flag is true.
            constexpr std::uint64_t highBits = 0x8080808080808080;
            constexpr std::uint64_t blanks = 0x2020202020202020;
            constexpr std::uint64_t ones = 0x0101010101010101;
            constexpr qsizetype wordBytes = 8;
            bool flaggedNext = false;  // the byte at i is flagged: no word to try before it
#if KZPANO_SSE2
            // Sixteen at a time where the processor can: a byte is printable ASCII when, moved up by 0x60,
            // it lies below -33 as a signed byte.
            constexpr qsizetype blockBytes = 16;
            while (wordAtATime && i + blockBytes <= n) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i moved = _mm_add_epi8(block, _mm_set1_epi8(0x60));
                const auto printable = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-33), moved)));
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(block, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + blockBytes / 2), _mm_unpackhi_epi8(block, zero));
                const qsizetype clean = printable == 0xffff ? blockBytes : std::countr_zero(~printable);
                o += clean;
                i += clean;
                if (clean < blockBytes) {
                    flaggedNext = true;
                    break;
                }
            }
#endif
            while (!flaggedNext && wordAtATime && i + wordBytes <= n) {
                std::uint64_t word = 0;
                std::memcpy(&word, p + i, sizeof word);
                const std::uint64_t flagged = (word | (word - blanks) | (word + ones)) & highBits;
                // All eight widened and written, the printable ASCII bytes before the first flag kept: the
                // room the caller gives holds a character for every byte, so the rest is written over next.
                // Widened apart from the output, which the compiler cannot tell from the input otherwise.
                std::array<char16_t, wordBytes> widened;
                for (size_t k = 0; k < widened.size(); ++k)
                    widened[k] = p[i + qsizetype(k)];
                std::memcpy(o, widened.data(), sizeof widened);
                const qsizetype clean = flagged ? std::countr_zero(flagged) / CHAR_BIT : wordBytes;
                o += clean;
                i += clean;
                if (clean < wordBytes)
                    break;  // the flagged byte goes the single way, and the words start again after it
            }
            if (i == n)
                break;
            // The flagged byte, and those right after it, a character at a time: no word to try between
            // the two of a line end, or between the characters of a name.
            do {
                const unsigned char b = p[i];
                if (const char16_t c = single[b]; c != uncovered) {
                    // A line end is a single byte below a blank, so it always comes this way.
                    if (b == '\r' || b == '\n')
                        onLineEnd(o);
                    *o++ = c;
                    ++i;
                    continue;
                }
                const Row* row = rows[b];
                if (row == &notYetAsked_) [[unlikely]]
                    row = askRow(b);
                if (!row || i + 1 == n)
                    return false;
                const char16_t c = (*row)[p[i + 1]];
                if (c == uncovered)
                    return false;
                *o++ = c;
                i += 2;
            } while (i < n && (!wordAtATime || !IsPrintableAscii(p[i])));
        }
        out = o;
        return true;
    }

private:
    using Row = std::array<char16_t, 256>;

    // The row of `lead`, asked of the decoder; none when no pair it leads is a character.
    const Row* askRow(unsigned char lead)
    {
        auto row = std::make_unique<Row>();
        bool any = false;
        for (int trail = 0; trail < 256; ++trail) {
            const char pair[] = {char(lead), char(trail)};
            (*row)[size_t(trail)] = characterOf(QByteArrayView(pair, 2));
            any = any || (*row)[size_t(trail)] != uncovered;
        }
        rows_[lead] = any ? ownedRows_.emplace_back(std::move(row)).get() : nullptr;
        return rows_[lead];
    }

    char16_t characterOf(QByteArrayView bytes)
    {
        const QChar* const end = decoder_->appendToBuffer(out_.data(), bytes);
        const bool error = decoder_->hasError();
        // Made afresh in place after an error: its error stays set, and an
        // assigned decoder no longer notices errors at all.
        if (error)
            decoder_.emplace("Shift_JIS", QStringDecoder::Flag::Stateless);
        if (error || end - out_.data() != 1)
            return uncovered;
        const char16_t c = out_[0].unicode();
        // A substitute stands for bytes the decoder could not read.
        const bool substitute = c == 0xfffd || (c == 0x1a && bytes != QByteArrayView("\x1a", 1));
        return substitute || QChar::isSurrogate(c) ? uncovered : c;
    }

    std::optional<QStringDecoder> decoder_{std::in_place, "Shift_JIS", QStringDecoder::Flag::Stateless};
    std::vector<QChar> out_ = std::vector<QChar>(size_t(decoder_->requiredSpace(2)));
    std::array<char16_t, 256> single_{};
    Row notYetAsked_{};                   // stands in rows_ for a lead byte not yet asked about
    std::array<const Row*, 256> rows_{};  // a lead byte's row; null for a byte that leads nothing
    std::vector<std::unique_ptr<Row>> ownedRows_;
    bool printableAsciiIsItself_ = false;
};

// Each thread its own table, so that a row can be added without a lock.
ShiftJisTable& Table()
{
    thread_local ShiftJisTable table;
    return table;
}

// Kept between readings: a buffer that grew past this is let go afterwards.
constexpr qsizetype keptBuffer_bytes = qsizetype(4) * 1024 * 1024;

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
// lines of a block are decoded with one decoder call;
// only a block where that call meets a bad byte, or a lone lead byte at a
// line's end, is decoded line by line, so that each line's own decoding
// tells whether its bytes were valid. The lines are split as
// ShiftJisLineBlocks splits them.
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

qsizetype ShiftJisDecoder::requiredSpace(qsizetype bytes) const
{
    return std::max(bytes, decoder_.requiredSpace(bytes));
}

char16_t* ShiftJisDecoder::decode(QByteArrayView bytes, char16_t* out)
{
    if (Table().decode(bytes, out))
        return out;
    auto* const end = reinterpret_cast<char16_t*>(decoder_.appendToBuffer(reinterpret_cast<QChar*>(out), bytes));
    return end;
}

bool ShiftJisDecoder::decodeLines(QByteArrayView bytes, char16_t*& out, std::vector<const char16_t*>& lineEnds)
{
    return Table().decode(bytes, out, [&](const char16_t* at) { lineEnds.push_back(at); });
}

QString ShiftJisDecoder::decode(QByteArrayView bytes)
{
    QString text(requiredSpace(bytes.size()), Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(text.data());
    text.truncate(decode(bytes, begin) - begin);
    return text;
}

struct ShiftJisLineBlocks::Buffers {
    QByteArray pending;
    std::vector<char16_t> decoded;
    qsizetype decodedSize = 0;
    std::vector<std::pair<qsizetype, qsizetype>> spans;  // where each line lies in `decoded`
    std::vector<QStringView> lines;
    std::vector<const char16_t*> lineEnds;  // where the table wrote each CR and LF of a block
    ShiftJisDecoder decoder;
    bool inUse = false;
};

namespace {

// The buffers one reading after another on a thread uses again, free of fresh pages.
ShiftJisLineBlocks::Buffers& KeptBuffers()
{
    thread_local ShiftJisLineBlocks::Buffers buffers;
    return buffers;
}

}  // namespace

ShiftJisLineBlocks::ShiftJisLineBlocks(QIODevice& device, const LineReadProgress& progress)
    : device_(device)
    , progress_(progress)
    , buffers_(&KeptBuffers())
    , total_bytes_(device.isSequential() ? 0 : device.size())
{
    if (buffers_->inUse) {  // a reading within a reading
        ownBuffers_ = std::make_unique<Buffers>();
        buffers_ = ownBuffers_.get();
    }
    buffers_->inUse = true;
    buffers_->pending.resize(0);
}

ShiftJisLineBlocks::~ShiftJisLineBlocks()
{
    Buffers& b = *buffers_;
    b.inUse = false;
    b.lines.clear();
    b.spans.clear();
    if (b.pending.capacity() > keptBuffer_bytes)
        b.pending = QByteArray();
    else
        b.pending.resize(0);
    if (qsizetype(b.decoded.size()) * qsizetype(sizeof(char16_t)) > keptBuffer_bytes)
        b.decoded = std::vector<char16_t>();
}

const std::vector<QStringView>& ShiftJisLineBlocks::lines() const { return buffers_->lines; }

bool ShiftJisLineBlocks::next()
{
    Buffers& b = *buffers_;
    b.lines.clear();
    b.spans.clear();
    b.decodedSize = 0;
    if (ended_)
        return false;
    if (read_bytes_ > 0 && progress_ && !progress_(read_bytes_, total_bytes_)) {
        status_ = LineReadStatus::Cancelled;
        ended_ = true;
        return false;
    }
    // Straight onto the end of what is pending: no block of its own to allocate and copy.
    QByteArray& pending = b.pending;
    const qsizetype kept = pending.size();
    pending.resize(kept + readChunk_bytes);
    const qint64 got = device_.read(pending.data() + kept, readChunk_bytes);
    pending.resize(kept + std::max<qint64>(got, 0));
    if (got <= 0) {
        ended_ = true;
        const auto* file = qobject_cast<QFileDevice*>(&device_);
        if (got < 0 || (file && file->error() != QFileDevice::NoError)) {
            status_ = LineReadStatus::ReadError;
            return false;
        }
        // A file read blocks until data or the end, pipes and terminals too.
        take(true);
        if (!pending.isEmpty() && !skippingOverlongLine_)
            decodeLine(pending);  // the last line, without a line end
    } else {
        read_bytes_ += got;
        take(false);
    }
    const char16_t* const decoded = b.decoded.data();
    for (const auto& [start, length] : b.spans)
        b.lines.emplace_back(decoded + start, length);
    return true;
}

// Decodes every complete line of what is pending and keeps the rest.
void ShiftJisLineBlocks::take(bool inputEnded)
{
    if (takeAtOnce(inputEnded))
        return;
    QByteArray& pending = buffers_->pending;
    const QByteArrayView bytes(pending);
    const qsizetype passed
        = SplitLines(pending, inputEnded, skippingOverlongLine_, [&](qsizetype start, qsizetype end, bool overlong) {
              if (!overlong)
                  decodeLine(bytes.sliced(start, end - start));
          });
    KeepRest(pending, passed, skippingOverlongLine_);
}

// The complete lines of what is pending in one pass of the table, where that
// gives what decoding each line alone gives: every byte is in the table (a
// lead byte at a line's end is not, as no line end is a trail byte), no line
// can be too long, and no CR at the end waits for its LF. False, with nothing
// taken, otherwise: then each line is decoded alone.
bool ShiftJisLineBlocks::takeAtOnce(bool inputEnded)
{
    Buffers& b = *buffers_;
    QByteArray& pending = b.pending;
    if (skippingOverlongLine_ || pending.size() > longestLine_bytes || (pending.endsWith('\r') && !inputEnded))
        return false;
    const size_t lastEnd = std::string_view(pending.constData(), size_t(pending.size())).find_last_of("\r\n");
    if (lastEnd == std::string_view::npos)
        return true;  // no complete line yet: all of it waits
    const auto passed = qsizetype(lastEnd) + 1;
    const qsizetype needed = b.decodedSize + b.decoder.requiredSpace(passed);
    if (needed > qsizetype(b.decoded.size()))
        b.decoded.resize(size_t(std::max(needed, 2 * qsizetype(b.decoded.size()))));
    char16_t* const begin = b.decoded.data() + b.decodedSize;
    char16_t* end = begin;
    b.lineEnds.clear();
    if (!b.decoder.decodeLines(QByteArrayView(pending.constData(), passed), end, b.lineEnds))
        return false;
    // The text ends with a line end; a CR right before an LF makes one with it.
    const char16_t* const text = b.decoded.data();
    const char16_t* lineStart = begin;
    for (size_t k = 0; k < b.lineEnds.size(); ++k) {
        const char16_t* const lineEnd = b.lineEnds[k];
        if (lineEnd < lineStart)
            continue;  // the LF of a CR LF
        b.spans.emplace_back(lineStart - text, lineEnd - lineStart);
        lineStart = lineEnd + (*lineEnd == u'\r' && lineEnd + 1 < end && lineEnd[1] == u'\n' ? 2 : 1);
    }
    b.decodedSize = end - text;
    KeepRest(pending, passed, skippingOverlongLine_);
    return true;
}

// Each line alone, so that a broken one cannot spoil the next.
void ShiftJisLineBlocks::decodeLine(QByteArrayView bytes)
{
    Buffers& b = *buffers_;
    const qsizetype needed = b.decodedSize + b.decoder.requiredSpace(bytes.size());
    if (needed > qsizetype(b.decoded.size()))
        b.decoded.resize(size_t(std::max(needed, 2 * qsizetype(b.decoded.size()))));
    char16_t* const begin = b.decoded.data() + b.decodedSize;
    const qsizetype length = b.decoder.decode(bytes, begin) - begin;
    b.spans.emplace_back(b.decodedSize, length);
    b.decodedSize += length;
}

LineReadStatus ForEachShiftJisLineWithBytes(QIODevice& device,
                                            const std::function<void(const ShiftJisLine& line)>& onLine,
                                            const LineReadProgress& progress)
{
    ByteLineReader reader(onLine);
    return ReadBlocks(device, reader, progress);
}
