#pragma once
#include "engine/Component.h"

namespace tw {

// On the player's karts: maps keyboard and gamepad axes ("Horizontal"/"Vertical", Space brakes) and
// the touch-control buttons onto the kart's CarController each frame. Stands aside while an
// enabled AIDriver on the same kart drives it (autoplay).
class PlayerCarInput : public Component {
public:
    void Update() override;
};

}  // namespace tw
