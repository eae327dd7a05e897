#include "ui/Fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The family every Gothic font names: the installed one "ＭＳ ゴシック" resolves
// to once the substitutions are in, else the substituted name itself.
QString& NamedGothicFamily()
{
    static QString family = GothicFamily();
    return family;
}

QFont FontOf(const QString& family, double pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

}  // namespace

QString GothicFamily() { return QStringLiteral("ＭＳ ゴシック"); }

QFont GothicFont(double pointSize) { return FontOf(NamedGothicFamily(), pointSize); }

void SetUpJapanese(QApplication& application)
{
    // Metric-compatible stand-ins first, then any Japanese gothic the system has.
    QFont::insertSubstitutions(GothicFamily(),
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("MS Gothic"),
                                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("VL Gothic")});
    // Matching a family through its substitutes costs a search for every
    // font asked for; naming the one it resolves to, the first installed in
    // the order Qt tries them, costs one. Where none is installed the name
    // stays and Qt's own fallback decides, as before.
    for (const QString& family : QFont::substitutes(GothicFamily())) {
        if (QFontDatabase::hasFamily(family)) {
            NamedGothicFamily() = family;
            break;
        }
    }

    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
