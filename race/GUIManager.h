#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/ui/Widget.h"

// Draws the minimap while the race is in play.
class GUIManager : public tw::Component {
  public:
    std::string MiniMapTexture;   // render target the minimap camera draws into
    std::string MiniMapMaterial;  // how it is drawn

    void OnGUI() override;

    // Where the minimap goes on a screen of that size, in pixels from the top left: a square, so the
    // map keeps its shape in any window.
    static tw::Rect MiniMapRect(float screenWidth, float screenHeight);
};
