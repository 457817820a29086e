#pragma once
#include <array>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {
class CarController;
class Camera;
class MeshRenderer;
}  // namespace tw

// On a kart's body: turns the wheel objects as the kart rolls and steers the front pair with the
// driver's input, read from the CarController on the kart. The driver is hidden while the screen's
// camera sits in the seat (the near view), where it would fill the picture from inside.
class KartVisual : public tw::Component {
  public:
    enum Wheel { FrontLeft, FrontRight, RearLeft, RearRight };
    std::array<tw::Handle<tw::GameObject>, 4> wheels;
    float frontRadius = 0.24f;
    float rearRadius = 0.27f;
    float maxSteerDegrees = 26.0f;
    tw::Handle<tw::MeshRenderer> driver;
    glm::vec3 driverHead{0.0f, 1.0f, -0.3f};  // on the body
    float hideDriverWithin = 1.1f;            // metres from the head to the camera

    // What the kart's meshes are made from. The renderers are there from the start; their meshes
    // are made in the first frame a renderer draws, before it draws, so a race that draws nothing
    // (headless, a benchmark) never builds them.
    struct Look {
        glm::vec3 colour{1.0f};
        glm::vec3 suit{1.0f};
        bool player = false;
        tw::Handle<tw::MeshRenderer> body, shadow, marker;
    };
    Look look;
    // Makes the meshes now, if they are not made yet.
    void MakeMeshes();
    bool meshesMade() const { return meshesMade_; }

    void LateUpdate() override;
    // How far the front and rear wheels have turned about their axles, in degrees.
    float frontSpinDegrees() const { return frontSpin_; }
    float rearSpinDegrees() const { return rearSpin_; }

  private:
    tw::CarController* Car();
    const tw::Camera* ScreenCamera();
    // Whether the eye is so far from the kart that the head cannot be near it, worked out from
    // the kart's own pose only.
    bool FarFromSeat(const glm::vec3& eye) const;
    tw::Handle<tw::CarController> car_;
    tw::Handle<tw::Camera> camera_;
    float frontSpin_ = 0.0f;
    float rearSpin_ = 0.0f;
    bool meshesMade_ = false;
};
