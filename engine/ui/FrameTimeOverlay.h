#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

namespace tw {

class Scene;

// Frames per second and frame time in a corner, over everything, for whoever is tuning the game,
// and the resolution the renderer draws the 3D world at. F3 shows and hides it. It lives on its own
// canvas and survives scene loads.
class FrameTimeOverlay : public Component {
  public:
    Handle<Text> label;
    float refreshSeconds = 0.25f;  // the figures are averaged over this much real time

    // Adds the overlay to the scene, shown or hidden.
    static FrameTimeOverlay* Create(Scene& scene, bool visible);
    // "60 FPS  16.7 ms" for this many frames in this many seconds, then "  world 85%" for the
    // world's render scale when something draws it.
    static std::string Format(int frames, double seconds, std::optional<float> worldScale = std::nullopt);

    void Update() override;

  private:
    int frames_ = 0;
    double seconds_ = 0.0;
};

}  // namespace tw
