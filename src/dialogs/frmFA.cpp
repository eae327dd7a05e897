#include "dialogs/frmFA.h"

#include "data/ProgramState.h"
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

frmFA::frmFA(QWidget* parent, ProgramState& state)
    : FileDialog(parent, SaveDesign())
    , state_(state)
{
}

void frmFA::decide(Examined examined, const QString& fullPath)
{
    // An empty file is a file all the same: replacing it is asked like any other.
    if (examined != Examined::Missing) {
        switch (AskYesNoCancel(this, QStringLiteral("ファイル"),
                               QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？"))) {
        case ReplaceAnswer::Yes:
            break;
        case ReplaceAnswer::No:
            backToName();
            return;
        case ReplaceAnswer::Cancel:
            state_.savePathChosen = false;
            finish();
            return;
        }
    }
    state_.imageSavePath = fullPath;
    state_.savePathChosen = true;
    finish();
}

void frmFA::cancelled() { state_.savePathChosen = false; }
