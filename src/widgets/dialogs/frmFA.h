#pragma once
// The save-as dialog "名前を付けて保存": chooses the bitmap file to write.

#include "dialogs/FileDialog.h"

class frmFA : public FileDialog {
    Q_OBJECT

public:
    explicit frmFA(QWidget* parent);

protected:
    void decide(Found found, const QString& fullPath) override;
};
