#pragma once
#include "engine/Component.h"

// Beside the race controller: a window that loses focus in the middle of a race pauses it, as the
// pause button would; getting focus back leaves it paused until the player resumes.
class FocusPause : public tw::Component {
  public:
    void OnApplicationFocus(bool hasFocus) override;
};
