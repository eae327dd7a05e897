#include "dialogs/frmFO.h"

#include "data/ProgramState.h"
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

frmFO::frmFO(QWidget* parent, ProgramState& state, std::function<void()> restoreOptions)
    : FileDialog(parent, OpenDesign())
    , state_(state)
    , restoreOptions_(std::move(restoreOptions))
{
}

void frmFO::decide(Examined examined, const QString& fullPath)
{
    if (examined == Examined::Missing) {
        ShowPlain(this, QStringLiteral("エラー"), QStringLiteral("指定されたファイルが見つかりません"));
        backToName();
        return;
    }
    // An empty data file is still the user's choice; reading it is the command's business.
    state_.dataFilePath = fullPath;
    state_.dataFileOpened = true;
    finish();
}

void frmFO::beforeOk()
{
    // Every OK, also one that then refuses the name.
    if (restoreOptions_)
        restoreOptions_();
}

void frmFO::cancelled() { state_.dataFileOpened = false; }
