#pragma once
// The open dialog "ファイルを開く": chooses the data file.

#include "dialogs/FileDialog.h"

class frmFO : public FileDialog {
    Q_OBJECT

public:
    /// Its okPressed is where the options go back to 0 and 14.7.
    explicit frmFO(QWidget* parent);

    /// What OK does with a data file named from outside the dialog (the program's
    /// argument, a drop): the options back to their defaults, the same checks with
    /// their messages over `owner`, and the file's folder the dialog's own. The
    /// full path taken, or nothing when it was refused.
    [[nodiscard]] std::optional<QString> takeGiven(const QString& path, QWidget* owner);

protected:
    void decide(Found found, const QString& fullPath) override;
};
