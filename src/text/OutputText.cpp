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

QString OutputText(QStringView text, OutputKind kind)
{
    if (kind == OutputKind::Json)
        return text.toString();
    // Most texts hold nothing to show otherwise: one copy, as millions of findings are written.
    const bool asItIs = std::none_of(text.begin(), text.end(), [kind](QChar c) {
        return IsControl(c)
            || (kind == OutputKind::Terminal && (c == u'\\' || (c.unicode() >= firstC1 && c.unicode() <= lastC1)));
    });
    if (asItIs)
        return text.toString();
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (kind == OutputKind::DataFile) {
            shown += IsControl(c) ? QChar(QChar::ReplacementCharacter) : c;
        } else if (IsControl(c)) {
            shown += QStringLiteral("\\x") + Hex(c.unicode(), byteHexDigits);
        } else if (c.unicode() >= firstC1 && c.unicode() <= lastC1) {
            // Some terminals take U+009B for CSI; written as \u, it cannot pass for a byte.
            shown += QStringLiteral("\\u") + Hex(c.unicode(), unitHexDigits);
        } else {
            shown += c;
            if (c == u'\\')
                shown += c;
        }
    }
    return shown;
}
