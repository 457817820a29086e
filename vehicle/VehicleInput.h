#pragma once

namespace tw {

// Which controls drive the player's kart.
enum class ControllerType { Keyboard, Mobile };

class VehicleInput {
  public:
    static void SetControllerType(ControllerType type);
    static ControllerType controllerType();
    static void Reset();
};

}  // namespace tw
