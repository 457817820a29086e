#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// The start lights.
class GameStartAnimation : public tw::Component {
  public:
    std::vector<tw::Handle<tw::Image>> lightImages;
    std::vector<tw::Handle<tw::GameObject>> greenGlowObj;
    std::string greenLight;  // picture of a lit green light

    GameStartAnimation();
    // Lights exactly three lights, however many the lists hold.
    void ShowGreenLight();
};
