#include "vehicle/VehicleInput.h"

namespace tw {
namespace {
ControllerType g_type = ControllerType::Keyboard;
}

void VehicleInput::SetControllerType(ControllerType type) {
    g_type = type;
}
ControllerType VehicleInput::controllerType() {
    return g_type;
}
void VehicleInput::Reset() {
    g_type = ControllerType::Keyboard;
}

}  // namespace tw
