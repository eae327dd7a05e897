#pragma once
// The open dialog "ファイルを開く": chooses the data file.

#include "dialogs/FileDialog.h"

struct ProgramState;

class frmFO : public FileDialog {
    Q_OBJECT

public:
    /// `restoreOptions` runs at the start of every OK: the options back to 0 and 14.7.
    frmFO(QWidget* parent, ProgramState& state, std::function<void()> restoreOptions);

protected:
    void decide(Examined examined, const QString& fullPath) override;
    void beforeOk() override;
    void cancelled() override;

private:
    ProgramState& state_;
    std::function<void()> restoreOptions_;
};
