#pragma once
// The save-as dialog "データファイルの保存": chooses where the data file
// made by an import is written.

#include "dialogs/FileDialog.h"

class frmFK : public FileDialog {
    Q_OBJECT

public:
    explicit frmFK(QWidget* parent);

protected:
    void decide(Found found, const QString& fullPath) override;
};
