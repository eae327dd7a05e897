#include "dialogs/frmFO.h"

#include "data/ProgramState.h"

frmFO::frmFO(QWidget* parent, ProgramState& state, std::function<void()> restoreOptions)
    : FileDialog(parent, {})
    , state_(state)
    , restoreOptions_(std::move(restoreOptions))
{
}

void frmFO::decide(Examined, const QString&) {}
void frmFO::beforeOk() {}
void frmFO::cancelled() {}
