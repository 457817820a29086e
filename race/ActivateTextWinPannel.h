#pragma once
#include "engine/Component.h"

// On the result panel: its animation shows the big position text through this call.
class ActivateTextWinPannel : public tw::Component {
  public:
    tw::Handle<tw::GameObject> posTextWinPanel;

    ActivateTextWinPannel();
    void ActivateWinPanelPosText();
};
