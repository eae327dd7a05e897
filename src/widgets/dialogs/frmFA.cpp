#include "dialogs/frmFA.h"

#include "ui/MessageBoxes.h"

namespace {

FileDialog::Design SaveDesign()
{
    return {
        QStringLiteral("名前を付けて保存"),
        1875,
        3825,
        {QStringLiteral("*.BMP"), QStringLiteral("*.*")},
        {QStringLiteral(".BMP"), QStringLiteral(".bmp")},
        QStringLiteral("BMP形式のファイルではありません"),
    };
}

}  // namespace

frmFA::frmFA(QWidget* parent)
    : FileDialog(parent, SaveDesign())
{
}

void frmFA::decide(Found found, const QString& fullPath)
{
    // An empty file is a file all the same: replacing it is asked like any other.
    if (found != Found::Missing
        && !replaceAgreed(QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？")))
        return;
    choose(fullPath);
}
