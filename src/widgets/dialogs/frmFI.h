#pragma once
// The open dialog "取り込むファイルを開く": chooses a map file whose points
// are taken into a data file. GDAL decides what it can read, so any name is
// accepted; the type list only filters what is listed.

#include "dialogs/FileDialog.h"

class frmFI : public FileDialog {
    Q_OBJECT

public:
    explicit frmFI(QWidget* parent);

protected:
    NameRequest readName(const QString& name) const override;
    void decide(Found found, const QString& fullPath) override;
};
