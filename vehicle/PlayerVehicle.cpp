/*
 * Keeps the active kart in one global handle; SetActive with null empties it, and so does Reset,
 * which is registered below.
 */
#include "vehicle/PlayerVehicle.h"

#include "engine/ResetRegistry.h"
#include "vehicle/CarController.h"

namespace tw {
namespace {
Handle<CarController> g_active;
}

void PlayerVehicle::SetActive(CarController* car) {
    g_active = car ? car->HandleAs<CarController>() : Handle<CarController>();
}
CarController* PlayerVehicle::Active() {
    return g_active.get();
}
void PlayerVehicle::Reset() {
    g_active.reset();
}

}  // namespace tw

TW_REGISTER_RESET(tw::PlayerVehicle::Reset);
