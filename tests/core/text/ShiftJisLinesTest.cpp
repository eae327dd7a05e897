/*
 * Feeds Shift JIS bytes, from memory or from a file, to ForEachShiftJisLine,
 * ForEachShiftJisLineWithBytes and ShiftJisDecoder, and compares the result with literals or with
 * a slower reference. The helpers copy lines out of the callback, so the checks can run after the
 * reading has ended. The references decode with Qt's own Shift_JIS decoder, which lets random
 * input be judged without expected texts. Two sizes shape many inputs: 64 KiB, the block the
 * reader works in, and 1 MiB, the longest line it hands out.
 */
#include "text/ShiftJisLines.h"

#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QStringDecoder>
#include <QStringList>

#include <random>

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;

// Copies each view with toString, because the list is used after the callback has returned.
// Without a status pointer the outcome of the reading is dropped.
QStringList LinesOf(const QString& path, LineReadStatus* status = nullptr)
{
    QStringList lines;
    const LineReadStatus s = ForEachShiftJisLine(path, [&](QStringView line) { lines << line.toString(); });
    if (status)
        *status = s;
    return lines;
}

TEST(ShiftJisLines, DecodesEveryLineEndAndALastLineWithoutOne)
{
    TestFiles files;
    // Five lines from four line ends: the LF closes the second line, and the CR LF right after it
    // closes an empty third one. The last text has no end and must still come out.
    const QByteArray bytes = ShiftJis(QStringLiteral("山頂Ａ 35\r\n二行目\n\r\n～①＼\r\n最後"));
    const QStringList lines = LinesOf(files.writeBytes(QStringLiteral("a.kzd"), bytes));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("山頂Ａ 35"));
    EXPECT_EQ(lines[0].size(), 6) << "a double-byte character counts as one";
    EXPECT_EQ(lines[1], QStringLiteral("二行目"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("～①＼")) << "the Windows variant: wave dash, circled digit";
    EXPECT_EQ(lines[4], QStringLiteral("最後"));
}

TEST(ShiftJisLines, BackslashByteIsABackslashNotAYenSign)
{
    TestFiles files;
    const QStringList lines = LinesOf(files.writeBytes(QStringLiteral("a.kzd"), "C:\\DATA\r\n"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("C:\\DATA"));
}

TEST(ShiftJisLines, InvalidBytesAreSubstitutedAndTheRestOfTheLineSurvives)
{
    TestFiles files;
    // 0x81 0x20: a lead byte followed by a blank; 0x82 alone at a line's end.
    const QByteArray bytes = QByteArray("A\x81 35.1 &001\r\n") + "B\x82\r\n" + ShiftJis(QStringLiteral("次の行"));
    const QStringList lines = LinesOf(files.writeBytes(QStringLiteral("bad.kzd"), bytes));
    ASSERT_EQ(lines.size(), 3);
    // The lone lead byte becomes U+001A and the blank after it is kept. Taking the blank as a
    // trail byte would shift every column behind it.
    EXPECT_EQ(lines[0], QStringLiteral("A\x1a 35.1 &001"));
    // A lead byte with nothing after it on its line leaves no character. It must not pair with the
    // CR either, which would damage the line end.
    EXPECT_EQ(lines[1], QStringLiteral("B"));
    EXPECT_EQ(lines[2], QStringLiteral("次の行")) << "a broken line must not spoil the next one";
}

TEST(ShiftJisLines, EmptyFileHasNoLines)
{
    TestFiles files;
    LineReadStatus status;
    EXPECT_TRUE(LinesOf(files.writeBytes(QStringLiteral("empty.kzd"), {}), &status).isEmpty());
    EXPECT_EQ(status, LineReadStatus::Read);
}

TEST(ShiftJisLines, MissingFileAndDirectoryCannotBeOpened)
{
    TestFiles files;
    LineReadStatus status;
    EXPECT_TRUE(LinesOf(files.path(QStringLiteral("missing.kzd")), &status).isEmpty());
    EXPECT_EQ(status, LineReadStatus::CannotOpen);
    EXPECT_TRUE(LinesOf(QDir::tempPath(), &status).isEmpty());
    EXPECT_EQ(status, LineReadStatus::CannotOpen);
}

TEST(ShiftJisLines, OverlongLineIsSkippedAndReadingGoesOn)
{
    TestFiles files;
    // 3 MiB is three times the line limit and 48 blocks of 64 KiB, so the reader has to go on
    // discarding across many blocks until it meets the CR LF.
    const QByteArray overlong(qsizetype{3} * 1024 * 1024, 'x');
    const QByteArray bytes = "first\r\n" + overlong + "\r\nlast";
    const QStringList lines = LinesOf(files.writeBytes(QStringLiteral("long.kzd"), bytes));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
}

struct RawLine {
    QByteArray bytes;
    QString text;
    bool invalid = false;
    bool overlong = false;

    bool operator==(const RawLine&) const = default;
};

void PrintTo(const RawLine& line, std::ostream* os)
{
    *os << '{' << line.bytes.left(20).toHex(' ').toStdString() << " \"" << line.text.left(20).toStdString() << "\" "
        << (line.invalid ? "invalid" : "") << (line.overlong ? "overlong" : "") << '}';
}

TEST(ShiftJisLinesWithBytes, HandsOutEachLinesBytesBesideTheSameTextAndMarksBrokenAndOverlongOnes)
{
    // After "a\r\n", a line whose lone CR is the last byte of the 17th read block: the next line starts the next.
    const QByteArray overlong(17 * 64 * 1024 - 4, 'x');
    // The overlong text has 17 · 65536 − 4 = 1114108 bytes. With the 3 bytes of "a\r\n" before it,
    // its CR lands at offset 1114111, the last of block 17. Whether an LF follows is known only
    // from the next block, which here opens with the "n" of "next".
    const struct Case {
        const char* what;
        QByteArray input;
        std::vector<RawLine> lines;
    } cases[] = {
        {"every line end",
         ShiftJis(QStringLiteral("山頂\r\nB\nC\rD")),
         {{ShiftJis(QStringLiteral("山頂")), QStringLiteral("山頂")},
          {"B", QStringLiteral("B")},
          {"C", QStringLiteral("C")},
          {"D", QStringLiteral("D")}}},
        {"broken lines do not spoil the next",
         QByteArray("A\x81 1\r\nok\r\nB\x82\r\nok"),
         {{"A\x81 1", QStringLiteral("A\x1a 1"), true},
          {"ok", QStringLiteral("ok")},
          {"B\x82", QStringLiteral("B"), true},
          {"ok", QStringLiteral("ok")}}},
        {"every broken line of a block is marked, the first and the later ones",
         QByteArray("\x82 1\r\nB\x82 2\r\nok\r\n"),
         {{"\x82 1", QStringLiteral("\x1a 1"), true},
          {"B\x82 2", QStringLiteral("B\x1a 2"), true},
          {"ok", QStringLiteral("ok")}}},
        {"overlong lines come once and keep the count",
         "a\r\n" + overlong + "\rnext\r\n" + overlong,
         {{"a", QStringLiteral("a")}, {{}, {}, false, true}, {"next", QStringLiteral("next")}, {{}, {}, false, true}}},
    };
    for (const Case& c : cases) {
        // QBuffer takes a pointer to a non-const byte array, hence a copy of the case's input,
        // which must outlive the device.
        QByteArray input = c.input;
        QBuffer device(&input);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        std::vector<RawLine> lines;
        EXPECT_EQ(
            ForEachShiftJisLineWithBytes(device,
                                         [&](const ShiftJisLine& l) {
                                             lines.push_back({l.bytes.toByteArray(), l.text, l.invalid, l.overlong});
                                         }),
            LineReadStatus::Read);
        EXPECT_EQ(lines, c.lines) << c.what;

        QStringList plainTexts, rawTexts;
        device.seek(0);
        ASSERT_EQ(ForEachShiftJisLine(device, [&](QStringView line) { plainTexts << line.toString(); }),
                  LineReadStatus::Read);
        // ForEachShiftJisLine passes over overlong lines, so they are left out before the two
        // lists are compared. Broken lines stay in, since both readings hand them out with the
        // same substituted text.
        for (const RawLine& line : lines)
            if (!line.overlong)
                rawTexts << line.text;
        EXPECT_EQ(plainTexts, rawTexts) << c.what << ": both readings agree";
    }
}

QStringList LinesOfBytes(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    EXPECT_EQ(ForEachShiftJisLine(buffer, [&](QStringView line) { lines << line.toString(); }), LineReadStatus::Read);
    return lines;
}

// Only a CR directly followed by an LF counts as a pair: "\n\r" is two ends and gives two empty
// lines, and "x\r\n\ry" gives x, an empty line and y. An end that closes the input opens no
// further line, so "a\rb\r\nc\nd\r" gives four lines, not five.
TEST(ShiftJisLines, ALoneCrEndsALineAsCrLfAndLfDo)
{
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\rb\r\nc\nd\r", {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {"\r\r", {QString(), QString()}},
        {"\n\r", {QString(), QString()}},
        {"x\r\n\ry", {u"x"_s, QString(), u"y"_s}},
        {ShiftJis(QStringLiteral("視点 35 139 599 X\r山 35 138 3776 &000\r")),
         {QStringLiteral("視点 35 139 599 X"), QStringLiteral("山 35 138 3776 &000")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinesOfBytes(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(ShiftJisLines, ACrLfAcrossTwoBlocksIsOneLineEnd)
{
    // Blocks are 64 KiB: put the CR last in the first block and the LF first in the second.
    for (qsizetype crAt : {65535, 65534, 65536}) {
        // With 65535 the pair is split between the blocks. 65534 leaves both bytes at the end of
        // the first block, and 65536 puts both at the start of the second, after a line that fills
        // a block exactly.
        const QByteArray bytes = QByteArray(crAt, 'a') + "\r\nnext";
        const QStringList lines = LinesOfBytes(bytes);
        ASSERT_EQ(lines.size(), 2) << crAt;
        EXPECT_EQ(lines[0].size(), crAt);
        EXPECT_EQ(lines[1], QStringLiteral("next"));
    }
}

TEST(ShiftJisLines, TheLineLimitCountsTheLineWithoutItsEnd)
{
    // The limit is 1048576 bytes. If the end counted, a line of that length would be read with one
    // kind of end and dropped with another, as CR LF is a byte longer.
    const qsizetype limit = qsizetype{1024} * 1024;
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        const QStringList longest = LinesOfBytes(QByteArray(limit, 'x') + end + "after");
        ASSERT_EQ(longest.size(), 2) << "a line of exactly 1 MiB is read, whatever ends it";
        EXPECT_EQ(longest[0].size(), limit);
        const QStringList over = LinesOfBytes(QByteArray(limit + 1, 'x') + end + "after");
        EXPECT_EQ(over, QStringList{QStringLiteral("after")});
    }
}

TEST(ShiftJisLines, ProgressCountsTheBytesAndCanStopTheReading)
{
    QByteArray data;
    // The lines add up to 228890 bytes, just under three and a half blocks of 64 KiB, so there is
    // still input left when the reading is stopped early.
    for (int i = 0; i < 20000; ++i)
        data += "line " + QByteArray::number(i) + "\r\n";
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QList<qint64> seen;
    qint64 total = -1;
    int lines = 0;
    const LineReadStatus status = ForEachShiftJisLine(
        buffer, [&](QStringView) { ++lines; },
        [&](qint64 read, qint64 size) {
            seen << read;
            total = size;
            // The size is taken after the append: 1 < 2 lets the first call go on, while 2 < 2 is
            // false and asks the reader to stop at the second.
            return seen.size() < 2;
        });
    EXPECT_EQ(status, LineReadStatus::Cancelled);
    EXPECT_EQ(total, data.size());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(lines, 20000) << "reading stopped when asked";
}

// The texts of ForEachShiftJisLineWithBytes, which also passes the overlong lines on.
QStringList LinesWithBytesOf(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    const LineReadStatus status = ForEachShiftJisLineWithBytes(buffer, [&](const ShiftJisLine& line) {
        if (!line.overlong)
            lines << line.text;
    });
    EXPECT_EQ(status, LineReadStatus::Read);
    return lines;
}

// Each line cut out by its line end and decoded alone: what the reader must give.
QStringList LinesDecodedOneByOne(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    // Takes the text from start up to end without the line end, so the length held against 1 MiB
    // is the one the reader has to measure. The decoder is made anew for each line and cannot
    // carry half a character over.
    auto emit = [&](qsizetype end) {
        if (end - start <= qsizetype{1024} * 1024)
            lines << QStringDecoder("Shift_JIS", QStringDecoder::Flag::Stateless)
                         .decode(bytes.sliced(start, end - start));
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        emit(i);
        // The LF of a pair is stepped over, or the next round would emit an empty line for it. In
        // "a\r\nb", i goes from 1 to 2, start becomes 3 and only "b" is left.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // When the bytes stop right after a line end, start equals the size and no empty line is
    // added. Empty input gives no line for the same reason.
    if (start < bytes.size())
        emit(bytes.size());
    return lines;
}

TEST(ShiftJisLines, BlockDecodingGivesWhatDecodingEachLineAloneGives)
{
    // Lead bytes at line ends, broken pairs, undefined bytes, every line end, lines across blocks.
    const QByteArray pieces[]
        = {"a",           "35.1234 ", "\x82\xa0", "\x88\x9f", "\x82",   "\x81", "\xfc",
           "\xe0",        "\x80",     "\xa0",     "\xfd",     "\x7f",   "\x1a", "\x81\x20",
           "\x85\x40",    "\r\n",     "\n",       "\r",       "\r\r\n", "X",    QByteArray(70000, 'y'),
           "\x82\x82\x82"};
    std::mt19937 random(20261220);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes;
        for (int n = std::uniform_int_distribution<int>(0, 60)(random); n > 0; --n) {
            const size_t k = piece(random);
            // The 70000-byte piece is longer than a block, so a line that contains it must cross a
            // block boundary. A skipped piece still uses up one of the n draws.
            if (pieces[k].size() > 1000 && round % 4 != 0)
                continue;  // long lines in a quarter of the rounds
            bytes += pieces[k];
        }
        const QStringList expected = LinesDecodedOneByOne(bytes);
        const QStringList lines = LinesOfBytes(bytes);
        ASSERT_EQ(lines, expected) << bytes.left(200).toHex().toStdString();
        ASSERT_EQ(LinesWithBytesOf(bytes), expected) << "line by line: " << bytes.left(200).toHex().toStdString();
    }
}

// What the table decoder must give for any bytes: the library decoder's own answer.
QString LibraryDecoding(QByteArrayView bytes)
{
    return QStringDecoder("Shift_JIS", QStringDecoder::Flag::Stateless).decode(bytes);
}

TEST(ShiftJisDecoder, DecodesEveryOneAndTwoByteSequenceAsTheLibraryDecoderDoes)
{
    // One decoder serves all 65792 inputs, so a lead byte left hanging by one call must not pair
    // with the first byte of the next.
    ShiftJisDecoder decoder;
    for (int first = 0; first < 256; ++first) {
        const char one[] = {char(first)};
        ASSERT_EQ(decoder.decode(QByteArrayView(one, 1)), LibraryDecoding(QByteArrayView(one, 1))) << first;
        for (int second = 0; second < 256; ++second) {
            const char two[] = {char(first), char(second)};
            ASSERT_EQ(decoder.decode(QByteArrayView(two, 2)), LibraryDecoding(QByteArrayView(two, 2)))
                << first << ' ' << second;
        }
    }
}

TEST(ShiftJisDecoder, DecodesRandomBytesAsTheLibraryDecoderDoes)
{
    // Bytes drawn from all 256 and, for most strings, from the ones a data file holds with lead bytes among them.
    const QByteArray usual = ShiftJis(QStringLiteral("山頂Ａ 35.12345 &001 ｶﾅ～①＼")) + "\x81\x82\x88\xe0\xfc\x80\xa0\xfd";
    std::mt19937 random(2026);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        for (int n = std::uniform_int_distribution<int>(0, 40)(random); n > 0; --n)
            bytes += round % 4 == 0 ? char(std::uniform_int_distribution<int>(0, 255)(random))
                                    : usual[std::uniform_int_distribution<qsizetype>(0, usual.size() - 1)(random)];
        ShiftJisDecoder decoder;
        ASSERT_EQ(decoder.decode(bytes), LibraryDecoding(bytes)) << bytes.toHex().toStdString();
    }
}

TEST(ShiftJisLines, AReadingWithinAReadingKeepsBothLinesApart)
{
    // The kept buffers go to one reading at a time; one started inside another gets its own.
    QByteArray outerBytes = "outer 1\nouter 2\n";
    QByteArray innerBytes = "inner 1\ninner 2\n";
    QBuffer outer(&outerBytes);
    QBuffer inner(&innerBytes);
    ASSERT_TRUE(outer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(inner.open(QIODevice::ReadOnly));
    QStringList lines;
    const LineReadStatus status = ForEachShiftJisLine(outer, [&](QStringView line) {
        lines << line.toString();
        inner.seek(0);
        EXPECT_EQ(ForEachShiftJisLine(inner, [&](QStringView innerLine) { lines << innerLine.toString(); }),
                  LineReadStatus::Read);
        // The outer view is used again after the inner reading has run. If both shared one buffer,
        // it could show inner text by now.
        lines << line.toString();
    });
    EXPECT_EQ(status, LineReadStatus::Read);
    EXPECT_EQ(lines, (QStringList{u"outer 1"_s, u"inner 1"_s, u"inner 2"_s, u"outer 1"_s, u"outer 2"_s, u"inner 1"_s,
                                  u"inner 2"_s, u"outer 2"_s}));
}

}  // namespace
