#pragma once
#include "engine/Component.h"
#include "vehicle/WaypointRoute.h"

namespace tw {

class CarController;

// A computer driver on a kart with a CarController.
class AIDriver : public Component {
public:
    enum class DrivingType { FollowRoute, ChaseTarget };
    DrivingType drivingType = DrivingType::FollowRoute;
    Handle<WaypointRoute> route;     // FollowRoute
    Handle<GameObject> chaseTarget;  // ChaseTarget
    float skill = -1.0f;             // 0..1; < 0: drawn from tw::Random when the driver wakes

    void SetRoute(WaypointRoute* r);
    void SetChaseTarget(GameObject* target);

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    Handle<CarController> car_;
};

}  // namespace tw
