#pragma once
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/Component.h"

namespace tw {

// A picture standing in the world at its object's position, facing the camera, `size` world units
// wide and high (times the object's scale), tinted by `color`. Drawn over the 3D view as the world
// labels are.
class SpriteRenderer : public Component {
  public:
    std::string sprite;  // picture name; empty draws nothing
    glm::vec4 color{1.0f};
    glm::vec2 size{1.0f, 1.0f};
};

}  // namespace tw
