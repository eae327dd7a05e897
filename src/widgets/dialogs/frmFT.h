#pragma once
// The open dialog "地形データのオープン": chooses the elevation model, a file
// or a folder of them.

#include "dialogs/FileDialog.h"

class frmFT : public FileDialog {
    Q_OBJECT

public:
    explicit frmFT(QWidget* parent);

protected:
    void decide(Found found, const QString& fullPath) override;
    NameRequest readName(const QString& name) const override;
    Examination examine(const QString& fullPath) const override;
};
