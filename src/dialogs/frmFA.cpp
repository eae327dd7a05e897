#include "dialogs/frmFA.h"

#include "data/ProgramState.h"

frmFA::frmFA(QWidget* parent, ProgramState& state)
    : FileDialog(parent, {})
    , state_(state)
{
}

void frmFA::decide(Examined, const QString&) {}
void frmFA::cancelled() {}
