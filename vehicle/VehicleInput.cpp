/*
 * Holds one global controller type, Keyboard until SetControllerType changes it; Reset, registered
 * below, puts Keyboard back.
 */
#include "vehicle/VehicleInput.h"
#include "engine/ResetRegistry.h"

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

TW_REGISTER_RESET(tw::VehicleInput::Reset);
