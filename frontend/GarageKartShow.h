#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// On a garage kart model: each time the model is shown it slides from `from` to `to` (world
// positions) over `seconds` of game time, easing out, and calls `onArrived` when it gets there;
// all the while it turns slowly about the vertical so the player sees it from every side.
class GarageKartShow : public tw::Component {
  public:
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float seconds = 0.6f;
    float degreesPerSecond = 30.0f;
    tw::Listener onArrived;

    // Starts the slide again from `from` (the garage calls it when it shows the model).
    void SlideIn();
    bool sliding() const { return sliding_; }

    void OnEnable() override;
    void Update() override;

  private:
    float elapsed_ = 0.0f;
    float yaw_ = 180.0f;  // the kart first faces the camera
    bool sliding_ = false;
};
