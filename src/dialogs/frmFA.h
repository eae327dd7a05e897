#pragma once
// The save-as dialog "名前を付けて保存": chooses the bitmap file to write.

#include "dialogs/FileDialog.h"

struct ProgramState;

class frmFA : public FileDialog {
    Q_OBJECT

public:
    frmFA(QWidget* parent, ProgramState& state);

protected:
    void decide(Examined examined, const QString& fullPath) override;
    void cancelled() override;

private:
    ProgramState& state_;
};
