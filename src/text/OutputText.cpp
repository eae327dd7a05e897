#include "text/OutputText.h"

namespace {

constexpr char16_t deleteCharacter = 0x7F;
constexpr char16_t firstPrintable = 0x20;
constexpr int hexDigits = 2;

bool IsControl(QChar c) { return c.unicode() < firstPrintable || c.unicode() == deleteCharacter; }

}  // namespace

QString OutputText(QStringView text, OutputKind kind)
{
    if (kind == OutputKind::Json)
        return text.toString();
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (kind == OutputKind::DataFile) {
            shown += IsControl(c) ? QChar(QChar::ReplacementCharacter) : c;
        } else if (IsControl(c)) {
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(hexDigits, u'0');
        } else {
            shown += c;
            if (c == u'\\')
                shown += c;
        }
    }
    return shown;
}
