/*
 * Exposes a method by name through Bind that activates posTextWinPanel if it still resolves.
 */
#include "race/ActivateTextWinPannel.h"

ActivateTextWinPannel::ActivateTextWinPannel() {
    Bind("ActivateWinPanelPosText", &ActivateTextWinPannel::ActivateWinPanelPosText);
}

void ActivateTextWinPannel::ActivateWinPanelPosText() {
    if (tw::GameObject* o = posTextWinPanel.get()) o->SetActive(true);
}
