/*
 * Checks a Shift-JIS data file of point and viewpoint lines and passes its findings to a sink in
 * order of line and column. StreamLintFindings first copies a sequential device to a temporary
 * file, because LintSeekable may have to go back to the start and read again. LintSeekable feeds
 * each line to a Linter, which reads it into a point table and a viewpoint scan and checks it
 * against what earlier lines left there. After the last line the Linter runs a real draw on that
 * table to judge distances, horizons and segments, and the draw's status goes back with the read
 * status. The LintDataFile functions take the same path with a collector that counts the findings
 * and keeps a limited number of them.
 */
#include "lint/DataFileLint.h"

#include "data/DataFileReader.h"
#include "data/Limits.h"
#include "lint/FieldChecks.h"
#include "sight/Sight.h"
#include "text/NumberText.h"
#include "text/NumericText.h"
#include "text/Units.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>

namespace {

// Notation: d distance from the viewpoint (km), hV and H the heights of the
// viewpoint and of a point (m), R the refraction divisor: a sight line over
// d km drops d²/R m, so the horizon of a height h lies √(R·h) km away.
constexpr double farthestPoint_km = 500;
// Compared in metres after the distance in kilometres is converted. A point at exactly 10 m is not
// reported, nor is one at exactly 500 km, since both tests are strict.
constexpr double nearestPoint_m = 10;
constexpr double longestSegment_km = 10;
// Used twice: a wider span is reported, and if the rest of the full turn is no wider than this,
// the message adds that the line crosses north.
constexpr double widestSegment_deg = 90;
// A degree of latitude or longitude is at most this long anywhere on the
// ellipsoid, so two points within `surelyNearSpan_deg` of each other in both
// lie less than `longestSegment_km` apart and need no sight computed.
constexpr double longestDegree_km = 111.7;
// In figures: 0.05 × 111.7 is about 5.59 km along each axis, so at most about 7.9 km on the
// diagonal. The assertion keeps that under 8 km, a margin of a fifth below the 10 km limit, and
// fails the build if one of the constants is changed carelessly.
constexpr double surelyNearSpan_deg = 0.05;
static_assert(surelyNearSpan_deg * longestDegree_km * std::numbers::sqrt2 < 0.8 * longestSegment_km);

// Room reserved in advance, not a limit: a longer message still fits, at the cost of one more
// allocation.
constexpr qsizetype kz010Message_characters = 64;

// The view stops before the literal's closing null, so its size is 3, which is also the number of
// bytes to skip.
constexpr QByteArrayView utf8ByteOrderMark = "\xEF\xBB\xBF";

// The bytes are a view into the line that was searched, so a BadBytes must not outlive that line's
// buffer.
struct BadBytes {
    qsizetype offset;      ///< of the first bad byte
    QByteArrayView bytes;  ///< the byte, or the two bytes of a character the table lacks
};

// The first bytes from `from` on that the decoder cannot read; the decoder,
// not these ranges, says what is valid: they only cut the line into
// characters, each decoded on its own (the decoder keeps no state), so the
// first error the decoder keeps is the first bad character.
std::optional<BadBytes> FirstBadBytes(QByteArrayView bytes, qsizetype from)
{
    QStringDecoder decoder = MakeShiftJisDecoder();
    for (qsizetype i = from; i < bytes.size();) {
        // A lead byte without a valid trail byte is cut off alone, so the byte after it is not
        // swallowed into the bad character. A lead byte followed by a space, for example, is
        // reported as one byte, not two.
        const qsizetype length
            = IsShiftJisLeadByte(uchar(bytes[i])) && i + 1 < bytes.size() && IsShiftJisTrailByte(uchar(bytes[i + 1]))
            ? 2
            : 1;
        const QString decoded = decoder.decode(bytes.sliced(i, length));  // decode() only decodes when converted
        if (decoder.hasError())
            return BadBytes{i, bytes.sliced(i, length)};
        i += length;
    }
    // Nothing bad from `from` on. The caller then adds no finding, even if the line was marked
    // invalid.
    return std::nullopt;
}

// Column (from 1) in the decoded line of the byte at `offset`.
qsizetype ColumnOfByte(QByteArrayView bytes, qsizetype offset)
{
    // Decodes what stands before the offset and counts the UTF-16 units. With one two-byte
    // character before a bad byte at offset 2, the prefix decodes to one unit and the column is 2.
    QStringDecoder decoder = MakeShiftJisDecoder();
    return QString(decoder.decode(bytes.first(offset))).size() + 1;
}

// Writes bytes as "0x81 0x0A": two upper-case digits each, separated by a blank. The cast to uchar
// matters where char is signed, because 0x81 would otherwise be a negative number.
QString HexBytes(QByteArrayView bytes)
{
    QStringList hex;
    for (char b : bytes)
        hex << QStringLiteral("0x") + QString::number(uchar(b), 16).toUpper().rightJustified(2, u'0');
    return hex.join(u' ');
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and the test would
// never hold.
bool HasNonAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) >= 0x80; });
}

bool IsValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end of the line an error. With state kept, the
    // decoder would wait for more bytes and the line would pass as valid.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

// How an ignore character at the line's start reads in a message.
QString FirstCharacterName(QChar c)
{
    // The two blanks are named in words because they could not be seen or told apart between
    // brackets.
    if (c == u' ')
        return QStringLiteral("半角空白");
    if (c == u'\u3000')
        return QStringLiteral("全角空白");
    return QStringLiteral("「") + c + QStringLiteral("」");
}

// Whether an ignored line would be a point line: "&" followed by a digit.
qsizetype PointMarkBeforeDigit(QStringView line)
{
    // Stops one short of the end because the next character is read too, so a mark that ends the
    // line does not count. The result is the index of the first match, or -1.
    for (qsizetype i = 0; i + 1 < line.size(); ++i)
        if (line[i] == pointMark && IsAsciiDigit(line[i + 1]))
            return i;
    return -1;
}

// Whether an ignored line would be a viewpoint line: a field that is "X" alone.
bool HasViewpointField(QStringView line)
{
    // Runs of blanks give no empty words. "X" between blanks matches, while "AX" or "X1" does not,
    // so a name that merely contains the letter is not taken for a viewpoint.
    for (QStringView word : line.tokenize(fieldBlank, Qt::SkipEmptyParts))
        if (word == QStringView(&viewpointMark, 1))
            return true;
    return false;
}

QString PointLabel(int number, const QString& name)
{
    // The number and the name go into one arg() call, which replaces both places in a single pass.
    // Chained calls would treat a "%1" inside a point's name as a place to fill.
    const QString trimmed = Excerpt(name.trimmed());
    return trimmed.isEmpty() ? QStringLiteral("点 %1").arg(number)
                             : QStringLiteral("点 %1「%2」").arg(QString::number(number), trimmed);
}

// One decimal place, so 12.34 reads "12.3".
QString Kilometres(double distance_km) { return QString::number(distance_km, 'f', 1); }

}  // namespace

QString SeverityName(LintSeverity severity)
{
    switch (severity) {
    case LintSeverity::Error:
        return QStringLiteral("error");
    case LintSeverity::Warning:
        return QStringLiteral("warning");
    case LintSeverity::Note:
        return QStringLiteral("note");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can point out an enumerator added later.
    return {};
}

QString SeverityWord(LintSeverity severity)
{
    switch (severity) {
    case LintSeverity::Error:
        return QStringLiteral("エラー");
    case LintSeverity::Warning:
        return QStringLiteral("警告");
    case LintSeverity::Note:
        return QStringLiteral("注記");
    }
    return {};
}

namespace {

// Each thread's table, lent to one check at a time and cleared for it as a
// draw clears its table: the names keep their room, and a new table costs
// more than reading a small file. A check within a check gets its own.
class TableLoan {
public:
    TableLoan()
    {
        // lent_ already set means an outer check on this thread is using the shared table.
        // Clearing it here would wipe the points of that check, so this loan makes its own table.
        if (lent_) {
            own_ = std::make_unique<PointTable>();
            return;
        }
        lent_ = true;
        threadTable().clear();
    }
    ~TableLoan()
    {
        // Only the loan that took the shared table gives it back. If an inner loan with its own
        // table reset the flag, the next loan would clear the table while the outer check still
        // used it.
        if (!own_)
            lent_ = false;
    }
    // A copy would release the shared table a second time, possibly while another loan holds it.
    TableLoan(const TableLoan&) = delete;
    TableLoan& operator=(const TableLoan&) = delete;

    PointTable& table() { return own_ ? *own_ : threadTable(); }

private:
    static PointTable& threadTable()
    {
        // Created at a thread's first loan and kept until the thread ends. As the flag is per
        // thread too, a loan has to be destroyed on the thread that made it.
        thread_local PointTable table;
        return table;
    }
    static thread_local inline bool lent_ = false;
    std::unique_ptr<PointTable> own_;
};

// A pass over the lines, then the checks of the whole file and its draw.
// While its findings fit in memory the first pass checks every line and
// holds the findings; once they do not, it only gathers what the checks of
// the whole file need, and a second pass checks the lines again and says
// each finding at its line.
class Linter {
public:
    // The sink is kept by reference and must outlive the Linter, while the file name and the
    // inputs are copied.
    Linter(const QString& file, const LintInputs& inputs, const LintFindingSink& onFinding, qsizetype held_bytes,
           LintPointCheck pointCheck)
        : file_(file)
        , inputs_(inputs)
        , onFinding_(onFinding)
        , held_bytes_(held_bytes)
        , pointCheck_(std::move(pointCheck))
    {
    }

    // To be called once per line, in file order from the first line, because line numbers are
    // counted here and later lines are judged by what earlier ones stored.
    void take(const ShiftJisLine& line);
    /// After the first pass: whether the file must be read again.
    bool endFirstPass();
    // To be called only if endFirstPass returned true and the lines have been taken again.
    void endSecondPass();
    DrawStatus drawStatus() const { return drawStatus_; }

private:
    // The pass starts at Checking and never goes back. It moves to Gathering if the held findings
    // grow too large, and from there to Telling in endFirstPass; a file whose findings fit ends in
    // Checking.
    enum class Pass {
        Checking,   ///< the first, holding the findings
        Gathering,  ///< the first, beyond what can be held
        Telling,    ///< the second
    };
    // Where a finding goes among those of its line and column: the lines'
    // own first, then those of the whole file in the order they are made,
    // the unused viewpoint lines among them.
    enum Rank { lineRank, fileRank, unusedViewpointRank, drawRank };
    struct RankedFinding {
        LintFinding finding;
        Rank rank;
    };

    // The line that last stored a point number.
    struct Source {
        // Zero until a line stores the number, as real lines count from 1.
        qsizetype line = 0;
        QString text;
        qsizetype numberColumn = 0;
        // Where the findings of the draw about this point are placed, since most of them concern
        // its coordinates.
        qsizetype latitudeColumn = 0;
    };
    struct ViewpointSource {
        qsizetype line = 0;
        QString text;
    };

    void add(qsizetype line, qsizetype column, LintSeverity severity, const char16_t* code, const QString& message,
             const QString& text);
    void add(const FieldFinding& finding, qsizetype line, const QString& text);
    void takeLine(const ShiftJisLine& line);
    void noteEncoding(const ShiftJisLine& line);
    void notePointLine(const QString& text, const DataLineRead& read);
    void addUnusedViewpoint(const ViewpointSource& unused, qsizetype usedLine);
    void checkWholeFile();
    static bool ByPlace(const RankedFinding& a, const RankedFinding& b);
    void tell(std::vector<RankedFinding>& findings);
    void tellUpToThisLine();
    void checkBytes(const ShiftJisLine& line);
    void checkIgnoredLine(const QString& text);
    void checkPointLine(const QString& text, const DataLineRead& read);
    void checkOtherLine(const QString& text);
    void checkViewpointLines();
    void checkUsedViewpoint(const ViewpointSource& source);
    void checkDraw();
    QString viewpointChecksLeftOut() const;

    QString file_;
    LintInputs inputs_;
    const LintFindingSink& onFinding_;
    qsizetype held_bytes_;
    LintPointCheck pointCheck_;
    Pass pass_ = Pass::Checking;
    // Stamped on each finding by add(), so it has to be set before a group of checks runs.
    Rank rank_ = lineRank;
    std::vector<RankedFinding> findings_;  // held, or of this line in the second pass
    // An estimate, counted up during the Checking pass and compared with held_bytes_ after each
    // line.
    qsizetype heldSize_bytes_ = 0;
    std::vector<RankedFinding> fileFindings_;  // for the second pass, by line and column
    // Index of the first whole-file finding not yet told. It only grows, which relies on
    // fileFindings_ being sorted by line.
    size_t fileFindingsTold_ = 0;
    qsizetype lineNumber_ = 0;
    QString firstLineText_;  // for the findings about the whole file

    // Must stay declared before points_: members are initialised in order of declaration, and the
    // reference is taken from this loan.
    TableLoan table_;
    PointTable& points_ = table_.table();
    PointNumbers stored_;
    // One entry for each point number, indexed directly by it.
    std::vector<Source> sources_ = std::vector<Source>(pointTableSize);
    ViewpointScan scan_;
    std::vector<ViewpointSource> viewpointLines_;   // every one taken, in order, while checking
    // After the first pass this is the viewpoint line in use. It is kept through the second pass,
    // which needs it to recognise the unused ones.
    std::optional<ViewpointSource> lastViewpoint_;  // the one taken last
    std::optional<ViewpointSource> stopLine_;       // where the viewpoint pass stopped
    DrawStatus drawStatus_ = DrawStatus::Drawn;

    // The share of point lines with minutes or seconds of 60 or more.
    qsizetype convertedPointLines_ = 0;
    // Counts lines, not values: a line with faults in both latitude and longitude adds one.
    qsizetype sexagesimalFaultLines_ = 0;
    std::optional<LintFinding> firstSexagesimalFault_;

    // Whether every line with other than ASCII bytes is valid UTF-8, and the first of them.
    bool allNonAsciiLinesUtf8_ = true;
    // Stays set even if a later line turns out not to be UTF-8, so it means something only
    // together with allNonAsciiLinesUtf8_.
    std::optional<LintFinding> firstUtf8Line_;
};

// The finding's code points straight at the characters passed in, so a code must live as long as
// the findings do. String literals do; a temporary buffer would not.
void Linter::add(qsizetype line, qsizetype column, LintSeverity severity, const char16_t* code, const QString& message,
                 const QString& text)
{
    // The codes are literals: no copy of their characters.
    const QString codeText = QString::fromRawData(reinterpret_cast<const QChar*>(code),
                                                  qsizetype(std::char_traits<char16_t>::length(code)));
    findings_.push_back({{file_, line, column, severity, codeText, message, text}, rank_});
    // Two bytes for each UTF-16 unit of message and line text, plus the record itself. A message
    // of 40 and a text of 60 units add 200 bytes to the size of the record. The file name and the
    // code are left out because they are shared.
    if (pass_ == Pass::Checking)
        heldSize_bytes_ += qsizetype(sizeof(RankedFinding)) + 2 * (message.size() + text.size());
}

void Linter::add(const FieldFinding& finding, qsizetype line, const QString& text)
{
    add(line, finding.column, finding.severity, finding.code, finding.message, text);
}

void Linter::take(const ShiftJisLine& line)
{
    takeLine(line);
    switch (pass_) {
    case Pass::Checking:
        // Tested after the whole line is done, so the limit can be passed by one line's findings.
        // What was held is then dropped without loss: the second pass makes the line findings
        // again, and lastViewpoint_ still tells which viewpoint line is in use.
        if (heldSize_bytes_ + qsizetype(viewpointLines_.size() * sizeof(ViewpointSource)) > held_bytes_) {
            pass_ = Pass::Gathering;
            findings_ = {};
            viewpointLines_ = {};
        }
        break;
    case Pass::Gathering:
        break;
    // The line's own findings and the whole-file findings placed on it go out together, so the
    // second pass holds little more than one line's worth.
    case Pass::Telling:
        tellUpToThisLine();
        break;
    }
}

void Linter::takeLine(const ShiftJisLine& line)
{
    // Counted before the overlong test, so that skipped lines keep the later numbers in step with
    // the file.
    ++lineNumber_;
    if (lineNumber_ == 1)
        firstLineText_ = line.text;
    const bool checking = pass_ != Pass::Gathering;
    // The return comes before ReadDataLine, so an overlong line stores no point, supplies no
    // viewpoint and has no part in the encoding check.
    if (line.overlong) {
        if (checking)
            add(lineNumber_, 1, LintSeverity::Error, u"KZ007",
                QStringLiteral("この行は長すぎる（%1 バイトを超える）ため、読み飛ばされます").arg(longestLine_bytes),
                QString());
        return;
    }
    // The first pass has seen each line's encoding already and its verdict has been used by the
    // time the second pass runs.
    if (pass_ != Pass::Telling)
        noteEncoding(line);
    if (checking)
        checkBytes(line);
    const QString& text = line.text;
    // Runs in each pass, also when nothing is checked, because the draw, the duplicate check and
    // the viewpoint checks depend on what it leaves in the table and the scan.
    const DataLineRead read = ReadDataLine(text, points_, scan_);
    switch (read.viewpoint) {
    case ViewpointLine::Taken:
        // During the first pass nobody knows yet which viewpoint line is the last, so each is kept
        // and judged at the end. In the second pass the last one is known and any other can be
        // reported at once.
        if (pass_ == Pass::Checking)
            viewpointLines_.push_back({lineNumber_, text});
        else if (pass_ == Pass::Telling && lastViewpoint_ && lineNumber_ != lastViewpoint_->line)
            addUnusedViewpoint({lineNumber_, text}, lastViewpoint_->line);
        // Not overwritten in the second pass. Otherwise each viewpoint line would look like the
        // last one when its turn came, and later ones would be measured against the wrong line.
        if (pass_ != Pass::Telling)
            lastViewpoint_ = ViewpointSource{lineNumber_, text};
        break;
    case ViewpointLine::Unsplittable:
        // Kept for the whole-file checks, which report this line and then leave the file's own
        // viewpoint unchecked.
        stopLine_ = ViewpointSource{lineNumber_, text};
        break;
    case ViewpointLine::None:
    case ViewpointLine::Unread:
        break;
    }

    // The order decides: an ignored line is never checked as a point, and "&" goes before "X". A
    // line with "X" but no "&" gets no check here, because viewpoint lines are handled once the
    // last one is known.
    if (checking) {
        if (IsIgnoredLine(text))
            checkIgnoredLine(text);
        else if (text.contains(pointMark))
            checkPointLine(text, read);
        else if (!text.contains(viewpointMark))
            checkOtherLine(text);
    }
    // Has to follow checkPointLine. If the number were noted first, stored_ would already contain
    // it and each point line would be reported as a duplicate of itself.
    notePointLine(text, read);
}

// The state the checks of later lines and of the whole file read.
void Linter::notePointLine(const QString& text, const DataLineRead& read)
{
    // Where values are present, number and fields are dereferenced below without a test, so
    // ReadDataLine must always deliver the three together.
    if (!read.values)
        return;
    const int number = *read.number;
    const LeadingFields& fields = *read.fields;
    const PointFieldValues& values = *read.values;
    ++convertedPointLines_;
    // Also decides the column of the finding: the latitude if it is at fault, otherwise the
    // longitude.
    const bool latitudeOver = HasSexagesimalFault(SplitPackedDms(values.latitude));
    if (latitudeOver || HasSexagesimalFault(SplitPackedDms(values.longitude))) {
        ++sexagesimalFaultLines_;
        // Code and message stay empty; checkWholeFile writes them once the counts are known and
        // uses only the place, severity and text from here.
        if (!firstSexagesimalFault_)
            firstSexagesimalFault_ = LintFinding{file_,
                                                 lineNumber_,
                                                 ColumnOf(latitudeOver ? fields.latitude : fields.longitude, text),
                                                 LintSeverity::Warning,
                                                 {},
                                                 {},
                                                 text};
    }
    // The line still counts among the converted lines above, but it neither occupies the number
    // nor becomes its source.
    if (!read.stored)
        return;
    stored_.set(size_t(number));
    // A later line with the same number replaces the earlier one, so findings of the draw point at
    // the line whose values were used.
    sources_[size_t(number)] = {lineNumber_, text, text.indexOf(pointMark) + 1, ColumnOf(fields.latitude, text)};
}

void Linter::checkBytes(const ShiftJisLine& line)
{
    qsizetype from = 0;
    // Looked for on the first line only. The three bytes are then skipped, or they would be
    // reported a second time as unreadable Shift-JIS.
    if (lineNumber_ == 1 && line.bytes.startsWith(utf8ByteOrderMark)) {
        add(1, 1, LintSeverity::Error, u"KZ001",
            QStringLiteral("ファイルの先頭に UTF-8 の BOM（EF BB BF）があります。Shift-JIS で保存し直して下さい"),
            line.text);
        from = utf8ByteOrderMark.size();
    }
    // The character-by-character search is slow, so it runs only for lines the reader marked
    // invalid. It reports the first bad place, and one such finding per line is enough.
    if (line.invalid) {
        if (const std::optional<BadBytes> bad = FirstBadBytes(line.bytes, from)) {
            // True for a lead byte that is the very last byte: in a line of 5 bytes, a bad lead
            // byte at offset 4 gives 4 + 1 = 5. It gets its own message because nothing follows
            // that could complete it.
            const bool loneLeadAtEnd = bad->offset + 1 == line.bytes.size() && IsShiftJisLeadByte(uchar(bad->bytes[0]));
            add(lineNumber_, ColumnOfByte(line.bytes, bad->offset), LintSeverity::Error, u"KZ001",
                loneLeadAtEnd ? QStringLiteral("行末のバイト %1 は 2 バイト文字の 1 バイト目だけで、読み捨てられます")
                                    .arg(HexBytes(bad->bytes))
                              : QStringLiteral("Shift-JIS として読めないバイト %1 があります。"
                                               "Shift-JIS で保存し直して下さい")
                                    .arg(HexBytes(bad->bytes)),
                line.text);
        }
    }
}

void Linter::noteEncoding(const ShiftJisLine& line)
{
    // One line of Japanese in Shift-JIS is almost never valid UTF-8, so the first such line decides.
    if (allNonAsciiLinesUtf8_) {
        // Without this skip, a first line that is plain ASCII after the mark would count as a
        // non-ASCII line that is valid UTF-8.
        const qsizetype from
            = lineNumber_ == 1 && line.bytes.startsWith(utf8ByteOrderMark) ? utf8ByteOrderMark.size() : 0;
        const QByteArrayView rest = line.bytes.sliced(from);
        // Pure ASCII reads the same in both encodings and so says nothing either way.
        if (HasNonAscii(rest)) {
            // Once this turns false the outer test keeps it false, and the remaining lines are not
            // decoded again.
            allNonAsciiLinesUtf8_ = IsValidUtf8(rest);
            if (allNonAsciiLinesUtf8_ && !firstUtf8Line_) {
                const auto firstNonAscii
                    = std::find_if(line.text.begin(), line.text.end(), [](QChar c) { return c.unicode() >= 0x80; });
                firstUtf8Line_ = LintFinding{
                    file_,
                    lineNumber_,
                    qsizetype(firstNonAscii - line.text.begin()) + 1,
                    LintSeverity::Warning,
                    QStringLiteral("KZ002"),
                    QStringLiteral(
                        "この行は UTF-8 として読めます。ファイルが UTF-8 で保存されていると、名前が文字化けします。"
                        "Shift-JIS で保存し直して下さい"),
                    line.text};
            }
        }
    }
}

void Linter::checkIgnoredLine(const QString& text)
{
    // An empty line is skipped in silence. The return also protects front() below, which needs at
    // least one character.
    if (text.isEmpty())
        return;
    const QString reason = QStringLiteral("行頭が%1のため、").arg(FirstCharacterName(text.front()));
    // The point test comes first, so a line that would match both ways gets one finding, about the
    // point.
    if (const qsizetype mark = PointMarkBeforeDigit(text); mark >= 0) {
        const QString number = Excerpt(QStringView(text).mid(mark, 1 + pointNumberLength).trimmed());
        add(lineNumber_, 1, LintSeverity::Warning, u"KZ003",
            reason + QStringLiteral("この行は読み飛ばされ、点 %1 は描画されません").arg(number), text);
    } else if (HasViewpointField(text)) {
        add(lineNumber_, 1, LintSeverity::Warning, u"KZ003", reason + QStringLiteral("この視点の行は読み飛ばされます"),
            text);
    }
}

void Linter::checkPointLine(const QString& text, const DataLineRead& read)
{
    // Never -1 here: takeLine calls this only for a text that contains the mark.
    const qsizetype mark = text.indexOf(pointMark);
    const qsizetype markColumn = mark + 1;
    // Each of the two early returns gives the one reason why the line is skipped. Checks of the
    // coordinates would have nothing to read.
    if (!read.number) {
        const QStringView after = QStringView(text).mid(mark + 1, pointNumberLength);
        add(lineNumber_, markColumn, LintSeverity::Warning, u"KZ004",
            after.isEmpty()
                ? QStringLiteral("「&」の後に点番号がないため、この行は読み飛ばされます")
                : QStringLiteral("「&」の後の「%1」が点番号（0～999）として読めないため、この行は読み飛ばされます")
                      .arg(Excerpt(after)),
            text);
        return;
    }
    if (!read.fields) {
        const FieldFinding missing = MissingFieldBlank(text);
        add(lineNumber_, missing.column, LintSeverity::Warning, u"KZ004",
            missing.message + QStringLiteral("ため、この行は読み飛ばされます"), text);
        return;
    }
    const int number = *read.number;
    const LeadingFields& fields = *read.fields;
    // Dereferenced without a test, so ReadDataLine must supply values whenever it supplies fields.
    const PointFieldValues& values = *read.values;

    // The number goes on past the characters that are read: "&1000" is 100, "& 103" is 10.
    const QStringView read3 = QStringView(text).mid(mark + 1, pointNumberLength);
    const qsizetype after = mark + 1 + pointNumberLength;
    // All three characters must be there, with a digit last and another digit right after. "&1000"
    // passes, as "100" is followed by "0". "&10 5" does not, because its third character is a
    // blank that ends the number.
    if (read3.size() == pointNumberLength && IsAsciiDigit(read3.back()) && after < text.size()
        && IsAsciiDigit(text[after])) {
        // Runs to the end of the digits so that the message quotes the number as written: for
        // "&1000" the excerpt is the whole "&1000".
        qsizetype end = after;
        while (end < text.size() && IsAsciiDigit(text[end]))
            ++end;
        add(lineNumber_, markColumn, LintSeverity::Error, u"KZ012",
            QStringLiteral("点番号「%1」は 3 文字を超えています。「&」の後の 3 文字で %2 番として読まれます")
                .arg(Excerpt(QStringView(text).mid(mark, end - mark)), QString::number(number)),
            text);
    }
    // Any result other than None means the viewpoint scan looked at this line as well, whether or
    // not it could use it.
    if (read.viewpoint != ViewpointLine::None)
        add(lineNumber_, text.indexOf(viewpointMark) + 1, LintSeverity::Warning, u"KZ013",
            QStringLiteral("この点の行には「X」があるため、データファイルを開くと視点の行としても読まれます"), text);

    const QString dropped = QStringLiteral("この点は描画されません");
    const CoordinateReading latitude{latitudeField, fields.latitude, SplitPackedDms(values.latitude),
                                     values.latitude_deg};
    const CoordinateReading longitude{longitudeField, fields.longitude, SplitPackedDms(values.longitude),
                                      values.longitude_deg};
    // Both coordinates are passed in one call together with the text that ends each message, which
    // here says that the point is not drawn.
    for (const FieldFinding& f : CheckCoordinates(text, latitude, longitude, dropped))
        add(f, lineNumber_, text);
    for (const FieldFinding& f : CheckPointElevation(text, fields, values.elevation, dropped))
        add(f, lineNumber_, text);

    // A line that is not stored replaces nothing, so it cannot be a duplicate.
    if (!read.stored)
        return;
    const Source& source = sources_[size_t(number)];
    // stored_ holds the earlier lines only at this moment, and source still describes the previous
    // owner of the number. Without the test, source.line could be 0.
    if (stored_.test(size_t(number))) {
        // Built in one text: a file of repeated lines has this finding on every line.
        QString message;
        message.reserve(kz010Message_characters);
        message.append(u"点番号 ");
        AppendDecimal(message, number);
        message.append(u" は ");
        AppendDecimal(message, source.line);
        message.append(u" 行目でも使われています。後のこの行が使われ、");
        AppendDecimal(message, source.line);
        message.append(u" 行目は使われません");
        add(lineNumber_, markColumn, LintSeverity::Error, u"KZ010", message, text);
    }
}

void Linter::checkOtherLine(const QString& text)
{
    const std::optional<LeadingFields> fields = SplitLeadingFields(text);
    // Free text and headings are meant to pass without a finding. Only a line whose first two
    // fields are both numeric looks like a point or viewpoint with its mark forgotten.
    if (!fields || !IsNumericText(fields->latitude) || !IsNumericText(fields->longitude))
        return;
    QString message = QStringLiteral("「&」も「X」もないため、この行は読み飛ばされます。"
                                     "点の行なら「&」と点番号を、視点の行なら「X」を書いて下さい");
    // At most one hint is added, and the full-width "＆" goes before the look-alikes of "X".
    if (text.contains(u'＆'))
        message += QStringLiteral("（全角の「＆」は点の印になりません）");
    else if (text.contains(u'x') || text.contains(u'ｘ') || text.contains(u'Ｘ'))
        message += QStringLiteral("（視点の印は半角大文字の「X」です）");
    add(lineNumber_, 1, LintSeverity::Warning, u"KZ006", message, text);
}

QString Linter::viewpointChecksLeftOut() const
{
    // The sentence begins with its own full stop, so it has to follow a message that does not end
    // with one. It is empty when the caller supplied a viewpoint, as the draw checks then still
    // run.
    return inputs_.viewpoint ? QString() : QStringLiteral("。視点が要る検査（KZ104、KZ120～KZ130）は行いません");
}

void Linter::checkViewpointLines()
{
    // A line that stopped the scan is reported even if earlier viewpoint lines were taken. The
    // finding that there is no viewpoint line is left for files without such a stop.
    if (stopLine_) {
        const FieldFinding missing = MissingFieldBlank(stopLine_->text);
        add(stopLine_->line, missing.column, LintSeverity::Error, u"KZ005",
            QStringLiteral("視点の行の") + missing.message
                + QStringLiteral("ため、データファイルを開くとここで視点の読み込みが止まり、"
                                 "「データファイルを開けませんでした」となります")
                + viewpointChecksLeftOut(),
            stopLine_->text);
    } else if (!lastViewpoint_) {
        // With a viewpoint given by the caller the draw can go ahead, so the same absence is only
        // a note instead of an error.
        if (inputs_.viewpoint)
            add(1, 1, LintSeverity::Note, u"KZ011",
                QStringLiteral("視点の行（「X」を含む行）がありません。与えられた視点で検査します"), QString());
        else
            add(1, 1, LintSeverity::Error, u"KZ011",
                QStringLiteral("視点の行（「X」を含む行）がありません") + viewpointChecksLeftOut(), QString());
    }
    if (!lastViewpoint_)
        return;
    const ViewpointSource& used = *lastViewpoint_;
    // The second pass finds the unused ones again.
    for (size_t i = 0; i + 1 < viewpointLines_.size(); ++i)
        addUnusedViewpoint(viewpointLines_[i], used.line);
    // Puts what follows behind the unused-viewpoint findings of the same place. Nothing resets it
    // before checkDraw, so the findings of the draw get this rank too.
    rank_ = drawRank;
    // After a stop the file's viewpoint never reaches the draw, so its values are not judged.
    if (!stopLine_)
        checkUsedViewpoint(used);
}

void Linter::addUnusedViewpoint(const ViewpointSource& unused, qsizetype usedLine)
{
    // Saved and restored because this runs both while lines are checked and during the whole-file
    // checks. The fixed rank gives the finding the same position in either case.
    const Rank rank = rank_;
    rank_ = unusedViewpointRank;
    add(unused.line, unused.text.indexOf(viewpointMark) + 1, LintSeverity::Warning, u"KZ011",
        QStringLiteral("視点の行が複数あります。最後の %1 行目が使われ、この行は使われません").arg(usedLine),
        unused.text);
    rank_ = rank;
}

void Linter::checkUsedViewpoint(const ViewpointSource& source)
{
    // Must be called only after a viewpoint line was taken. Both this value and the split of the
    // line below are dereferenced without a test.
    const ViewpointTexts& texts = *scan_.lastViewpoint;
    const QString& text = source.text;
    const LeadingFields fields = *SplitLeadingFields(text);
    const QString leftOut = viewpointChecksLeftOut();
    bool numeric = true;
    // Two cuts of the same line travel together: the field gives the column, while the cut text is
    // what would fill the window and so decides whether the value is numeric.
    for (const auto& [field, cut, name] : {std::tuple{fields.latitude, texts.latitude, u"緯度"},
                                           std::tuple{fields.longitude, texts.longitude, u"経度"}}) {
        if (NumericFieldText(cut).isEmpty()) {
            numeric = false;
            add(source.line, ColumnOf(field, text), LintSeverity::Error, u"KZ014",
                QStringLiteral("視点の行の%1「%2」が数値ではないため空になり、「未入力の項目があります」となって"
                               "描画できません")
                        .arg(QString::fromUtf16(name), Excerpt(cut.trimmed()))
                    + leftOut,
                text);
        }
    }
    // An empty text means the blank before the elevation is missing, and the column comes from
    // that spot. A text that is there but not numeric is quoted and placed at its own field.
    if (NumericFieldText(texts.elevation).isEmpty()) {
        numeric = false;
        const FieldFinding missing = texts.elevation.isEmpty()
            ? MissingElevationBlank(text, fields)
            : FieldFinding{ColumnOf(fields.elevation, text), {}, {}, {}};
        add(source.line, missing.column, LintSeverity::Error, u"KZ014",
            (texts.elevation.isEmpty()
                 ? QStringLiteral("視点の行の") + missing.message + QStringLiteral("ため標高が空になり、")
                 : QStringLiteral("視点の行の標高「%1」が数値ではないため空になり、")
                       .arg(Excerpt(texts.elevation.trimmed())))
                + QStringLiteral("「未入力の項目があります」となって描画できません") + leftOut,
            text);
    }
    // The tests above report each unusable text before leaving. The range checks need three real
    // numbers, so they are left out if one is missing.
    if (!numeric)
        return;

    const ViewpointDegrees degrees = ViewpointToDegrees(texts.latitude, texts.longitude);
    const QString refused = QStringLiteral("この視点では描画できません") + leftOut;
    // The whole latitude and longitude texts are the packed values, as ViewpointToDegrees takes them.
    const CoordinateReading latitude{latitudeField, fields.latitude, SplitPackedDms(LeadingNumber(texts.latitude)),
                                     degrees.latitude_deg};
    const CoordinateReading longitude{longitudeField, fields.longitude, SplitPackedDms(LeadingNumber(texts.longitude)),
                                      degrees.longitude_deg};
    for (const FieldFinding& f : CheckCoordinates(text, latitude, longitude, refused))
        add(f, source.line, text);
    for (const FieldFinding& f :
         CheckElevationValue(ColumnOf(fields.elevation, text), LeadingNumber(texts.elevation), refused))
        add(f, source.line, text);
}

void Linter::checkDraw()
{
    DrawInputs drawInputs;
    // The caller's viewpoint wins over the file's, and it also lets the draw go on when the file's
    // viewpoint lines are unreadable or absent.
    if (inputs_.viewpoint) {
        drawInputs.latitudeText = (*inputs_.viewpoint)[0];
        drawInputs.longitudeText = (*inputs_.viewpoint)[1];
        drawInputs.elevationText = (*inputs_.viewpoint)[2];
    } else if (stopLine_) {
        drawStatus_ = DrawStatus::DataFileUnreadable;  // as the commands stop there
        return;
    } else if (scan_.lastViewpoint) {
        // As the open-data-file command fills the main window's fields.
        drawInputs.latitudeText = NumericFieldText(scan_.lastViewpoint->latitude);
        drawInputs.longitudeText = NumericFieldText(scan_.lastViewpoint->longitude);
        drawInputs.elevationText = NumericFieldText(scan_.lastViewpoint->elevation);
    } else {
        drawStatus_ = DrawStatus::ViewpointMissing;
        return;
    }
    drawInputs.treeHeightText = inputs_.treeHeightText;
    drawInputs.refractionDivisorText = inputs_.refractionDivisorText;
    const std::variant<DrawParameters, DrawStatus> parameters = ParseDrawParameters(drawInputs);
    // Texts that cannot be turned into parameters end the check here. The status tells the caller
    // why, and no finding about distances or segments is made.
    if (const auto* status = std::get_if<DrawStatus>(&parameters)) {
        drawStatus_ = *status;
        return;
    }
    drawStatus_ = DrawStatus::Drawn;
    const Draw draw = ComputeDraw(points_, stored_, std::get<DrawParameters>(parameters));  // the lent table stays

    const PointTable& table = draw.points;
    const HeightParameters& heights = draw.heights;
    bool anyDrawn = false;
    for (int number = 0; number < pointTableSize; ++number) {
        // Numbers that no line stored have no source line to place a finding on.
        if (!stored_.test(size_t(number)))
            continue;
        const PointRecord& p = table[number];
        const Source& source = sources_[size_t(number)];
        // Messages are made only for a finding: most points have none.
        const auto label = [&] { return PointLabel(number, p.pointName); };
        // Called before the test for an empty record, so the supplied check also sees points that
        // lie at the viewpoint.
        if (pointCheck_)
            if (const std::optional<LintPointFinding> found = pointCheck_(number, p))
                add(source.line, source.latitudeColumn, found->severity, found->code, found->message, source.text);
        // No distance or horizon can be judged for such a point, hence the continue. It also
        // leaves anyDrawn unchanged.
        if (p.isEmpty()) {
            add(source.line, source.latitudeColumn, LintSeverity::Warning, u"KZ104",
                label() + QStringLiteral("は視点と同じ位置にあるため描画されません"), source.text);
            continue;
        }
        anyDrawn = true;
        const double d_km = p.distanceKm;
        if (d_km > farthestPoint_km)
            add(source.line, source.latitudeColumn, LintSeverity::Warning, u"KZ104",
                label()
                    + QStringLiteral(
                          "は視点から %1 km 離れています（%2 km を超えています）。座標の打ち間違いではありませんか")
                          .arg(Kilometres(d_km), GeneralForm(farthestPoint_km)),
                source.text);
        else if (d_km * metresPerKilometre < nearestPoint_m)
            add(source.line, source.latitudeColumn, LintSeverity::Warning, u"KZ104",
                label()
                    + QStringLiteral("は視点から %1 m しか離れていません（%2 m 未満）")
                          .arg(QString::number(d_km * metresPerKilometre, 'f', 1), GeneralForm(nearestPoint_m)),
                source.text);

        const double r = heights.refractionDivisor;
        // A divisor of zero or less gives no horizon, and a negative one would put a negative
        // number under the root.
        if (r > 0) {
            // Each end contributes its own horizon distance, and a height below zero counts as
            // none. With R = 16, a viewpoint at 100 m and a point at 25 m, this is √1600 + √400 =
            // 40 + 20 = 60 km, so a point 61 km away gets the note.
            const double horizon_km = std::sqrt(r * std::max(heights.viewpointElevation_m, 0.0))
                + std::sqrt(r * std::max(p.elevation, 0.0));
            if (d_km > horizon_km)
                add(source.line, source.latitudeColumn, LintSeverity::Note, u"KZ124",
                    label()
                        + QStringLiteral("は地平線の向こうにあります。距離 %1 km が、見通せる距離 %2 km"
                                         "（√(R·hV) + √(R·H)、R = %3、hV = %4 m、H = %5 m）を超えています")
                              .arg(Kilometres(d_km), Kilometres(horizon_km), GeneralForm(r),
                                   GeneralForm(heights.viewpointElevation_m), GeneralForm(p.elevation)),
                    source.text);
        }
    }

    for (const PlotSegment& segment : draw.picture.segments) {
        const PointRecord& a = table[segment.fromNumber];
        const PointRecord& b = table[segment.toNumber];
        // The finding stands on the line of the segment's end point; the message names the start
        // point and its line.
        const Source& source = sources_[size_t(segment.toNumber)];
        const auto pair = [&] {
            return PointLabel(segment.toNumber, b.pointName)
                + QStringLiteral("と前の点 %1（%2 行目）")
                      .arg(QString::number(segment.fromNumber),
                           QString::number(sources_[size_t(segment.fromNumber)].line));
        };
        // Spares the costly sight computation for neighbours that cannot exceed the limit. Their
        // distance is then taken as 0, which serves the comparison below but is not the real
        // distance.
        const bool surelyNear = std::fabs(b.latitude - a.latitude) < surelyNearSpan_deg
            && std::fabs(b.longitude - a.longitude) < surelyNearSpan_deg;
        const double apart_km = surelyNear
            ? 0
            : ComputeSight(a.latitude, a.longitude, b.latitude, b.longitude).distance_m / metresPerKilometre;
        if (apart_km > longestSegment_km)
            add(source.line, source.latitudeColumn, LintSeverity::Warning, u"KZ120",
                pair()
                    + QStringLiteral("の間が %1 km あります（線で結ぶ点は %2 km 以内のはずです）。"
                                     "座標の打ち間違いではありませんか")
                          .arg(Kilometres(apart_km), GeneralForm(longestSegment_km)),
                source.text);
        // A plain difference, without regard to the wrap at north: azimuths 350° and 10° give
        // 340°, although the points are 20° apart.
        const double span_deg = std::fabs(b.azimuth - a.azimuth);
        if (span_deg > widestSegment_deg) {
            QString message = pair()
                + QStringLiteral("を結ぶ線が方位 %1° にわたります（%2° から %3°）")
                      .arg(QString::number(span_deg, 'f', 1), QString::number(a.azimuth, 'f', 1),
                           QString::number(b.azimuth, 'f', 1));
            // Tells a wrap from a truly wide segment. For 350° and 10° the remainder is 20°, so
            // the sentence about north is added; for 0° and 120° it is 240°, so it is not.
            if (fullTurn_deg - span_deg <= widestSegment_deg)
                message += QStringLiteral("。真北をまたぐため、線が画面を横切ります");
            add(source.line, source.latitudeColumn, LintSeverity::Warning, u"KZ121", message, source.text);
        }
    }

    // Tested only if something was drawn, since otherwise there are no apparent heights to warn
    // about.
    if (anyDrawn && heights.referenceDistance_km == 0)
        add(1, 1, LintSeverity::Warning, u"KZ130",
            QStringLiteral("障害となる点（100～999 番）がないため基準距離が 0 になり、"
                           "見掛けの高さはすべて視点の標高 %1 m になります")
                .arg(GeneralForm(heights.viewpointElevation_m)),
            QString());
}

void Linter::checkWholeFile()
{
    rank_ = fileRank;
    // Both conditions are needed: a single line that is not UTF-8 clears the suspicion for the
    // whole file, even if an earlier line had raised it.
    if (allNonAsciiLinesUtf8_ && firstUtf8Line_)
        add(firstUtf8Line_->line, firstUtf8Line_->column, firstUtf8Line_->severity, u"KZ002", firstUtf8Line_->message,
            firstUtf8Line_->lineText);
    // True when more than half of the lines are at fault: 3 of 5 gives 6 > 5, while 2 of 4 gives 4
    // > 4 and stays silent. With no point lines it is 0 > 0, so firstSexagesimalFault_ is set
    // whenever the body is entered.
    if (2 * sexagesimalFaultLines_ > convertedPointLines_) {
        const LintFinding& f = *firstSexagesimalFault_;
        add(f.line, f.column, f.severity, u"KZ102",
            QStringLiteral("緯度か経度に 60 以上の分・秒がある点の行が %1 行中 %2 行あります。"
                           "10 進の度で書かれているようです。DD.MMSSs（度・分・秒）で書いて下さい")
                .arg(QString::number(convertedPointLines_), QString::number(sexagesimalFaultLines_)),
            f.lineText);
    }
    if (stored_.none())
        add(1, 1, LintSeverity::Warning, u"KZ015",
            QStringLiteral("描画に使われる点の行が 1 つもありません。描画しても何も出ません"), QString());
    // Comes before checkDraw, so that at the same place and rank the viewpoint's own faults are
    // told before those of the draw.
    checkViewpointLines();
    checkDraw();

    // The findings about the whole file stand on line 1 and show it too.
    for (RankedFinding& f : findings_)
        if (f.finding.line == 1)
            f.finding.lineText = firstLineText_;
}

bool Linter::ByPlace(const RankedFinding& a, const RankedFinding& b)
{
    // Severity has no part in the order. Findings equal in all three keys keep the order they were
    // made in, because the callers sort stably.
    return std::tie(a.finding.line, a.finding.column, a.rank) < std::tie(b.finding.line, b.finding.column, b.rank);
}

void Linter::tell(std::vector<RankedFinding>& findings)
{
    if (findings.size() > 1)
        std::stable_sort(findings.begin(), findings.end(), ByPlace);
    for (const RankedFinding& f : findings)
        onFinding_(f.finding);
}

bool Linter::endFirstPass()
{
    // The findings still fit in memory, so nothing has been told yet and one sort puts the line
    // findings and whole-file findings together.
    if (pass_ == Pass::Checking) {
        checkWholeFile();
        tell(findings_);
        return false;
    }
    findings_.clear();
    checkWholeFile();
    fileFindings_ = std::move(findings_);
    // A vector that was moved from holds unspecified contents, and the second pass needs to start
    // with none.
    findings_.clear();
    std::stable_sort(fileFindings_.begin(), fileFindings_.end(), ByPlace);

    // The lines again from the start, as the draw reads them.
    pass_ = Pass::Telling;
    rank_ = lineRank;
    lineNumber_ = 0;
    // Left set, it would make each point line of the second pass look like a duplicate. The
    // sources and the viewpoint scan start afresh for the same reason, while the findings and draw
    // status of the whole file stay.
    stored_.reset();
    sources_.assign(pointTableSize, Source());
    scan_ = ViewpointScan();
    return true;
}

void Linter::tellUpToThisLine()
{
    // Takes what is due up to and including this line. The rank then sorts these behind the line's
    // own findings in the same column, as in a single pass.
    while (fileFindingsTold_ < fileFindings_.size() && fileFindings_[fileFindingsTold_].finding.line <= lineNumber_)
        findings_.push_back(fileFindings_[fileFindingsTold_++]);
    if (findings_.empty())
        return;
    tell(findings_);
    findings_.clear();
}

void Linter::endSecondPass()
{
    // Those of lines that have gone since the first pass.
    lineNumber_ = std::numeric_limits<qsizetype>::max();
    tellUpToThisLine();
}

}  // namespace

namespace {

// Reads `device` once, or twice when the findings do not fit in memory.
[[nodiscard]] LintStatus LintSeekable(QIODevice& device, const QString& fileName, const LintInputs& inputs,
                                      const LintFindingSink& onFinding, const LintReading& reading)
{
    Linter linter(fileName, inputs, onFinding, reading.heldFindings_bytes, reading.pointCheck);
    const auto onLine = [&linter](const ShiftJisLine& line) { linter.take(line); };
    // The device may have been handed over part way in; the second pass has to begin at the same
    // place, not at 0.
    const qint64 start = device.pos();
    LintStatus outcome;
    outcome.status = ForEachShiftJisLineWithBytes(device, onLine, reading.progress);
    // A failure or cancellation in the first pass leaves the sink without findings, because none
    // are told before its end. One in the second pass comes after some findings may already have
    // gone out.
    if (outcome.status != LineReadStatus::Read)
        return outcome;
    // True means that the lines must be read a second time, with the same callbacks.
    if (linter.endFirstPass()) {
        if (!device.seek(start)) {
            outcome.status = LineReadStatus::ReadError;
            return outcome;
        }
        outcome.status = ForEachShiftJisLineWithBytes(device, onLine, reading.progress);
        if (outcome.status != LineReadStatus::Read)
            return outcome;
        linter.endSecondPass();
    }
    outcome.drawStatus = linter.drawStatus();
    return outcome;
}

// Copies what is left of a device that cannot be read twice (a pipe, a
// terminal) into `copy`, open and at its start afterwards.
[[nodiscard]] LineReadStatus Spool(QIODevice& device, QTemporaryFile& copy, const LineReadProgress& progress)
{
    constexpr qint64 block_bytes = qint64{64} * 1024;
    if (!copy.open())
        return LineReadStatus::ReadError;
    QByteArray block(block_bytes, Qt::Uninitialized);
    qint64 read_bytes = 0;
    for (;;) {
        // A negative result is an error and zero is the end of the input. For file devices the
        // error state is asked as well, because a failed read could otherwise pass for a normal
        // end and a cut-off file would be checked as if complete.
        const qint64 got = device.read(block.data(), block_bytes);
        if (got <= 0) {
            const auto* file = qobject_cast<QFileDevice*>(&device);
            if (got < 0 || (file && file->error() != QFileDevice::NoError))
                return LineReadStatus::ReadError;
            break;
        }
        if (copy.write(block.constData(), got) != got)
            return LineReadStatus::ReadError;  // no room for the copy: the input cannot be checked
        read_bytes += got;
        // An empty callback is allowed. A return of false stops the copying and is reported as a
        // cancellation, not as an error.
        if (progress && !progress(read_bytes, 0))
            return LineReadStatus::Cancelled;
    }
    // The writes are buffered, so a full disk may show up only at the flush. The seek makes the
    // check start at the first byte of the copy.
    return copy.flush() && copy.seek(0) ? LineReadStatus::Read : LineReadStatus::ReadError;
}

LintResult Collected(const LintStatus& status, LintResult&& result)
{
    // The parameter is moved into the return value, so the list of findings is not copied and the
    // caller's object must not be used afterwards.
    result.status = status.status;
    result.drawStatus = status.drawStatus;
    return std::move(result);
}

// Keeps the first `kept` findings and counts them all.
LintFindingSink Collector(LintResult& result, qsizetype kept)
{
    // Holds a reference to the result, which therefore has to outlive the sink.
    return [&result, kept](const LintFinding& finding) {
        // Counted before the limit is applied, and the severity is used as an index. With kept = 2
        // and five findings, two are stored, three are left out and the counts add up to five.
        ++result.countBySeverity[size_t(finding.severity)];
        if (qsizetype(result.findings.size()) < kept)
            result.findings.push_back(finding);
        else
            ++result.findingsLeftOut;
    };
}

}  // namespace

LintStatus StreamLintFindings(QIODevice& device, const QString& fileName, const LintInputs& inputs,
                              const LintFindingSink& onFinding, const LintReading& reading)
{
    // A device with random access is read in place; only a sequential one pays for the copy.
    if (!device.isSequential())
        return LintSeekable(device, fileName, inputs, onFinding, reading);
    QTemporaryFile copy;
    // The draw status here is just a filler: the read status has to be looked at first, since no
    // draw took place.
    if (const LineReadStatus spooled = Spool(device, copy, reading.progress); spooled != LineReadStatus::Read)
        return {spooled, DrawStatus::Drawn};
    return LintSeekable(copy, fileName, inputs, onFinding, reading);
}

LintStatus StreamLintFindings(const QString& path, const LintInputs& inputs, const LintFindingSink& onFinding,
                              const LintReading& reading)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {LineReadStatus::CannotOpen, DrawStatus::Drawn};
    // The path also serves as the file name shown in each finding.
    return StreamLintFindings(file, path, inputs, onFinding, reading);
}

LintResult LintDataFile(QIODevice& device, const QString& fileName, const LintInputs& inputs)
{
    LintResult result;
    // The temporary sink lives until the end of this statement, which covers the Linter's
    // reference to it.
    const LintStatus status = StreamLintFindings(device, fileName, inputs, Collector(result, allLintFindings));
    return Collected(status, std::move(result));
}

LintResult LintDataFile(const QString& path, const LintInputs& inputs, const LineReadProgress& progress, qsizetype kept,
                        const LintPointCheck& pointCheck)
{
    LintResult result;
    // The limit `kept` affects only what the collector stores. How much the Linter may hold before
    // it needs a second pass is set separately by heldLintFindings_bytes.
    const LintStatus status
        = StreamLintFindings(path, inputs, Collector(result, kept), {progress, heldLintFindings_bytes, pointCheck});
    return Collected(status, std::move(result));
}
