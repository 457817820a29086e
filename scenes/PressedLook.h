#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {
class TouchControlButton;
}

// On a touch control: brightens it while a finger holds it, so a thumb can feel it took.
class PressedLook : public tw::Component {
  public:
    float heldAlpha = 0.65f;

    void Start() override;
    void Update() override;

  private:
    tw::Handle<tw::TouchControlButton> control_;
    glm::vec4 rest_{1.0f};
};
