#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "vehicle/WaypointRoute.h"

namespace tw {

class CarController;

// A computer driver on a kart with a CarController: follows a route with look-ahead steering and
// corner braking, makes room to overtake, and backs out when stuck; or drives at a target. It only
// drives while the controller's canControl is true.
class AIDriver : public Component {
  public:
    enum class DrivingType { FollowRoute, ChaseTarget };
    DrivingType drivingType = DrivingType::FollowRoute;
    Handle<WaypointRoute> route;     // FollowRoute
    Handle<GameObject> chaseTarget;  // ChaseTarget
    // 0..1: top-speed fraction, line accuracy and corner speed; < 0: drawn from tw::Random when
    // the driver wakes. 1 drives flat out and clean.
    float skill = -1.0f;

    void SetRoute(WaypointRoute* r);
    void SetChaseTarget(GameObject* target);

    bool recovering() const { return reverseTime_ > 0.0f; }
    int recoveries() const { return recoveries_; }
    // Where the driver believes it is along its route, in metres from the route's start.
    float routeDistance() const { return progress_; }

    // The kart was put back on the road: find the route again and forget any back-off under way.
    void OnRescued();

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;

  private:
    struct Command {
        float throttle = 0.0f;
        float steer = 0.0f;
        float brake = 0.0f;
    };
    Command FollowRoute(CarController& car, WaypointRoute& r, float dt);
    Command Chase(CarController& car, const glm::vec3& target);
    float SteerTowards(const CarController& car, const glm::vec3& target) const;
    float SafeSpeed(const CarController& car, const WaypointRoute& r) const;
    float OvertakeOffset(const CarController& car, const WaypointRoute& r, float dt);
    bool WallAhead(const CarController& car) const;
    // Watches for a stuck kart and runs the back-off; true while it is driving the kart.
    bool Recover(CarController& car, float desiredSteer, float dt, Command* out);
    void Apply(CarController& car, const Command& c);
    void RefreshRivals();

    Handle<CarController> car_;
    float skill_ = 0.5f;
    float wobblePhase_ = 0.0f;
    float clock_ = 0.0f;
    float progress_ = -1.0f;
    float offset_ = 0.0f;
    float followSpeed_ = 1e9f;  // m/s, behind a kart that blocks the line
    float stuckTime_ = 0.0f;
    float reverseTime_ = 0.0f;
    float reverseElapsed_ = 0.0f;
    float reverseStill_ = 0.0f;
    float reverseSteer_ = 0.0f;
    float lastThrottle_ = 0.0f;
    float lastBrake_ = 0.0f;
    float rivalRefresh_ = 0.0f;
    int recoveries_ = 0;
    std::vector<Handle<CarController>> rivals_;
};

}  // namespace tw
