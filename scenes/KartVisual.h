#pragma once
#include <array>

#include "engine/Component.h"

namespace tw {
class CarController;
}

// On a kart's body: turns the wheel objects as the kart rolls and steers the front pair with the
// driver's input, read from the CarController on the kart.
class KartVisual : public tw::Component {
public:
    enum Wheel { FrontLeft, FrontRight, RearLeft, RearRight };
    std::array<tw::Handle<tw::GameObject>, 4> wheels;
    float frontRadius = 0.24f;
    float rearRadius = 0.27f;
    float maxSteerDegrees = 26.0f;

    void LateUpdate() override;
    // How far the front and rear wheels have turned about their axles, in degrees.
    float frontSpinDegrees() const { return frontSpin_; }
    float rearSpinDegrees() const { return rearSpin_; }

private:
    tw::CarController* Car();
    tw::Handle<tw::CarController> car_;
    float frontSpin_ = 0.0f;
    float rearSpin_ = 0.0f;
};
