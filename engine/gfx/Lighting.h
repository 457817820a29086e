#pragma once
#include <glm/vec3.hpp>

namespace tw {

// The one light model of the game: a sun, ambient light and distance fog.
struct Lighting {
    // The direction sunlight travels (from the sun towards the ground).
    glm::vec3 sunDirection{-0.35f, -1.0f, -0.25f};
    glm::vec3 sunColor{0.85f, 0.82f, 0.75f};
    glm::vec3 ambientColor{0.38f, 0.40f, 0.45f};
    glm::vec3 fogColor{0.53f, 0.75f, 0.92f};
    // Fog starts at fogStart and is complete at fogEnd (world units); fogEnd <= fogStart means none.
    float fogStart = 60.0f;
    float fogEnd = 220.0f;
};

}  // namespace tw
