#include "ui/Fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString GothicFamily() { return QStringLiteral("ＭＳ ゴシック"); }

QFont GothicFont(double pointSize)
{
    QFont font(GothicFamily());
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void SetUpJapanese(QApplication& application)
{
    // Metric-compatible stand-ins first, then any Japanese gothic the system has.
    QFont::insertSubstitutions(GothicFamily(),
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("MS Gothic"),
                                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("VL Gothic")});
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
