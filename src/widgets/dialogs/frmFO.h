#pragma once
// The open dialog "ファイルを開く": chooses the data file.

#include "dialogs/FileDialog.h"

class frmFO : public FileDialog {
    Q_OBJECT

public:
    /// Its okPressed is where the options go back to 0 and 14.7.
    explicit frmFO(QWidget* parent);

protected:
    void decide(Found found, const QString& fullPath) override;
};
