/*
 * Rewrites text one UTF-16 unit at a time for its output kind, after a scan that lets unaffected
 * text be copied whole.
 */
#include "text/OutputText.h"

#include <algorithm>

namespace {

constexpr char16_t deleteCharacter = 0x7F;
constexpr char16_t firstPrintable = 0x20;
constexpr char16_t firstC1 = 0x80, lastC1 = 0x9F;
constexpr int byteHexDigits = 2, unitHexDigits = 4;

bool IsControl(QChar c) { return c.unicode() < firstPrintable || c.unicode() == deleteCharacter; }

QString Hex(char16_t unit, int digits) { return QString::number(unit, 16).toUpper().rightJustified(digits, u'0'); }

}  // namespace

// Must flag every unit that the loop in AppendOutputText would change, since a text passed here
// never reaches that loop.
bool ShownAsItIs(QStringView text, OutputKind kind)
{
    // DEL and the C1 controls are one range.
    const auto shownOtherwise = [kind](QChar c) {
        const char16_t u = c.unicode();
        if (u < firstPrintable)
            return true;
        if (kind == OutputKind::DataFile)
            return u == deleteCharacter;
        // The difference wraps in 16 bits, so one comparison checks both bounds: 0x9B gives 0x1C,
        // within 0x20, but 'A' (0x41) gives 0xFFC2.
        return u == u'\\' || char16_t(u - deleteCharacter) <= char16_t(lastC1 - deleteCharacter);
    };
    return kind == OutputKind::Json || std::none_of(text.begin(), text.end(), shownOtherwise);
}

void AppendOutputText(QString& out, QStringView text, OutputKind kind)
{
    // Json always returns here, so below, whatever is not DataFile is Terminal.
    if (ShownAsItIs(text, kind)) {
        out.append(text);
        return;
    }
    for (const QChar c : text) {
        if (kind == OutputKind::DataFile) {
            out += IsControl(c) ? QChar(QChar::ReplacementCharacter) : c;
        } else if (IsControl(c)) {
            // The fixed width marks where the escape ends: a tab followed by "1" gives \x091.
            out += QStringLiteral("\\x") + Hex(c.unicode(), byteHexDigits);
        } else if (c.unicode() >= firstC1 && c.unicode() <= lastC1) {
            // Some terminals take U+009B for CSI; written as \u, it cannot pass for a byte.
            out += QStringLiteral("\\u") + Hex(c.unicode(), unitHexDigits);
        } else {
            out += c;
            if (c == u'\\')
                out += c;
        }
    }
}

QString OutputText(QStringView text, OutputKind kind)
{
    if (ShownAsItIs(text, kind))
        return text.toString();
    QString shown;
    // Only a lower bound: a Terminal escape takes up to six characters for one.
    shown.reserve(text.size());
    AppendOutputText(shown, text, kind);
    return shown;
}
