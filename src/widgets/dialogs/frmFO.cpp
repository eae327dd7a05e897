/*
 * Chooses an existing data file, either through the dialog or from a path supplied by the caller.
 * decide() serves the dialog's route; takeGiven() runs the name and file checks itself without
 * showing the dialog, and returns the path directly instead of calling choose().
 */
#include "dialogs/frmFO.h"

#include "text/Messages.h"
#include "ui/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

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

QString missingMessage() { return QStringLiteral("指定されたファイルが見つかりません"); }

}  // namespace

frmFO::frmFO(QWidget* parent)
    : FileDialog(parent, OpenDesign())
{
}

void frmFO::decide(Found found, const QString& fullPath)
{
    if (found == Found::Missing) {
        ShowPlain(this, Messages::failedOperationTitle(), missingMessage());
        backToName();
        return;
    }
    // An empty data file is still the user's choice; reading it is the command's business.
    choose(fullPath);
}

std::optional<QString> frmFO::takeGiven(const QString& path, QWidget* owner)
{
    // Emitted before any check, so listeners react even when the path is then refused.
    Q_EMIT okPressed();
    const QFileInfo given(path);
    // A name with a wildcard is no file here: there is no list to filter.
    if (readName(given.fileName()) != NameRequest::File) {
        ShowRefusal(owner, extensionMessage());
        return std::nullopt;
    }
    // A relative path is resolved against the process's current directory, and a/../b.kzd within
    // it is reduced to b.kzd.
    const QString fullPath = QDir::cleanPath(given.absoluteFilePath());
    switch (examine(fullPath).found) {
    case Found::Present:
    case Found::Empty:
        // Only an accepted file moves the dialog to its folder; a refusal returns without this
        // call.
        enterDirectory(given.absolutePath());
        return fullPath;
    case Found::Missing:
    case Found::NoSuchFolder:
    case Found::NotAFolder:
        ShowPlain(owner, Messages::failedOperationTitle(), missingMessage());
        return std::nullopt;
    case Found::Failed:
        break;
    }
    ShowFailure(owner, Messages::dataFileNotOpened());
    return std::nullopt;
}
