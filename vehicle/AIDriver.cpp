#include "vehicle/AIDriver.h"

#include "vehicle/CarController.h"

namespace tw {

void AIDriver::SetRoute(WaypointRoute* r) {
    route = r ? r->HandleAs<WaypointRoute>() : Handle<WaypointRoute>();
    drivingType = DrivingType::FollowRoute;
}
void AIDriver::SetChaseTarget(GameObject* target) {
    chaseTarget = target ? target->handle() : Handle<GameObject>();
    drivingType = DrivingType::ChaseTarget;
}
void AIDriver::Awake() {
    if (auto* c = GetComponent<CarController>()) car_ = c->HandleAs<CarController>();
}
void AIDriver::FixedUpdate() {}
void AIDriver::OnDisable() {}

}  // namespace tw
