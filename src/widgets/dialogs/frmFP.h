#pragma once
// The open dialog "写真のオープン": chooses the photo the last draw is laid
// over. Qt decides what it can read, so any name is accepted; the type list
// only filters what is listed.

#include "dialogs/FileDialog.h"

class frmFP : public FileDialog {
    Q_OBJECT

public:
    explicit frmFP(QWidget* parent);

protected:
    NameRequest readName(const QString& name) const override;
    void decide(Found found, const QString& fullPath) override;
};
