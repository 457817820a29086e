#pragma once
#include <glm/glm.hpp>

namespace tw {
class Camera;
}

// Camera::WorldToScreenPoint for many points: the camera's view and projection matrices are made
// once and every point goes through the same arithmetic in the same order, so each answer is the
// one WorldToScreenPoint gives, to the last bit.
class ScreenProjection {
  public:
    ScreenProjection(const tw::Camera& camera, float screenWidth, float screenHeight);
    glm::vec3 operator()(const glm::vec3& world) const;

    // The projection of that camera as it stands now: made again only when the camera's pose or
    // lens or the screen size has changed since the last call, so the marks over every kart share one.
    static const ScreenProjection& Of(const tw::Camera& camera, float screenWidth, float screenHeight);
    static void Reset();

  private:
    glm::mat4 view_, projection_;
    float w_, h_;
};
