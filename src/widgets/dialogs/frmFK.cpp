/*
 * Chooses the path for saving a data file, asking first when something already exists there, even
 * an empty file; declining leaves the path unchosen.
 */
#include "dialogs/frmFK.h"

namespace {

FileDialog::Design DataFileSaveDesign()
{
    return {
        QStringLiteral("データファイルの保存"),
        1875,
        3825,
        {QStringLiteral("*.KZD"), QStringLiteral("*.*")},
        {QStringLiteral(".KZD"), QStringLiteral(".kzd")},
        QStringLiteral("こなゆきやデータではありません"),
    };
}

}  // namespace

frmFK::frmFK(QWidget* parent)
    : FileDialog(parent, DataFileSaveDesign())
{
}

void frmFK::decide(Found found, const QString& fullPath)
{
    if (found != Found::Missing
        && !replaceAgreed(QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？")))
        return;
    choose(fullPath);
}
