#include "dialogs/frmFO.h"

#include "text/Messages.h"
#include "ui/MessageBoxes.h"

namespace {

FileDialog::Design OpenDesign()
{
    return {
        QStringLiteral("ファイルを開く"),
        1860,
        3840,
        {QStringLiteral("*.KZD"), QStringLiteral("*.*"), QStringLiteral("*.TXT"),
         QStringLiteral("*.BMP; *.ICO; *.WMF")},
        {QStringLiteral(".KZD"), QStringLiteral(".kzd")},
        QStringLiteral("こなゆきやデータではありません"),
    };
}

}  // namespace

frmFO::frmFO(QWidget* parent)
    : FileDialog(parent, OpenDesign())
{
}

void frmFO::decide(Found found, const QString& fullPath)
{
    if (found == Found::Missing) {
        ShowPlain(this, Messages::failedOperationTitle(), QStringLiteral("指定されたファイルが見つかりません"));
        backToName();
        return;
    }
    // An empty data file is still the user's choice; reading it is the command's business.
    choose(fullPath);
}
