#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "vehicle/WaypointRoute.h"

namespace tw {

class CarController;

// The fastest speed (m/s) at which a kart holds a corner of a given curvature: a halving search
// between 2 m/s and the kart's top speed, 12 steps, each asking whether the tyres and the steering
// hold the corner at one speed. The speeds asked about form one fixed tree, and at each of them
// the answer flips at one curvature, so that curvature is found once (exactly, over the floats)
// and every later search is 12 comparisons. Gives bit for bit what the search gives.
class CornerSpeedTable {
  public:
    static constexpr int kSteps = 12;
    // cornerGrip: the share of the tyres' grip the driver dares use.
    float Speed(const CarController& car, float cornerGrip, float curvature);
    // The search itself, asking the kart at every step.
    static float Search(const CarController& car, float cornerGrip, float curvature);

  private:
    static bool Holds(float mid, float curvature, float gripLimit, float yawLimit);
    float Limit(const CarController& car, float cornerGrip, int node, float mid);

    float topSpeedKmh_ = 0.0f, grip_ = 0.0f, steering_ = 0.0f, cornerGrip_ = 0.0f;
    std::vector<float> limits_;  // by node (root 1, then 2n for "no", 2n + 1 for "holds"); NaN unknown
};

// A computer driver on a kart with a CarController: follows a route with look-ahead steering and
// corner braking; goes round the karts in its way (one it overtakes, one stopped or slow on the
// road, turned any way) on the side with room between them and the walls, stops short where they
// leave no way through, makes room for a kart alongside, and backs out when stuck; chases a
// target; or, on the player's kart in an arena, runs from the karts that chase it. It only drives
// while the controller's canControl is true.
//
// Chasers of one target share it out: each takes its own side of the target (front, flanks,
// back, spread evenly), waits there clear of the others, and rams in turn while the target stands
// still; a target on the move is hunted by all at once. After a ram a chaser backs off to its side
// again. Skill decides how quickly it comes back, how far ahead it aims and how carefully it keeps
// clear of the other chasers.
class AIDriver : public Component {
  public:
    enum class DrivingType { FollowRoute, ChaseTarget, Evade };
    DrivingType drivingType = DrivingType::FollowRoute;
    Handle<WaypointRoute> route;     // FollowRoute
    Handle<GameObject> chaseTarget;  // ChaseTarget
    // 0..1: top-speed fraction, line accuracy and corner speed; < 0: drawn from tw::Random when
    // the driver wakes. 1 drives flat out and clean.
    float skill = -1.0f;

    void SetRoute(WaypointRoute* r);
    void SetChaseTarget(GameObject* target);
    // Runs along the route (the arena's open ground) and swerves from the karts chasing this one.
    void SetEvade(WaypointRoute* r);

    enum class ChasePhase { Stage, Attack, Retreat };
    ChasePhase chasePhase() const { return phase_; }
    int rams() const { return rams_; }

    bool recovering() const { return reverseTime_ > 0.0f; }
    int recoveries() const { return recoveries_; }
    // Where the driver believes it is along its route, in metres from the route's start.
    float routeDistance() const { return progress_; }

    // The kart was put back on the road: find the route again and forget any back-off under way.
    void OnRescued();

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnDisable() override;

  private:
    struct Command {
        float throttle = 0.0f;
        float steer = 0.0f;
        float brake = 0.0f;
    };
    Command FollowRoute(CarController& car, WaypointRoute& r, float dt);
    Command Chase(CarController& car, GameObject& target, float dt);
    Command Evade(CarController& car, WaypointRoute& r, float dt);
    // The chasers of the same target, this one included, in scene order; this one's place in it.
    int ChaseSlot(int* count) const;
    bool OtherChaserAttacking(const GameObject& target) const;
    bool FewerRamsWaiting(const GameObject& target) const;
    glm::vec2 KeepClear(const CarController& car, float radius) const;
    bool LineClear(const glm::vec3& from, const glm::vec3& to) const;
    // Another kart (not the target) within `reach` metres ahead; a negative reach looks behind.
    bool KartJustAhead(const CarController& car, float reach) const;
    float SteerTowards(const CarController& car, const glm::vec3& target) const;
    // The fastest the kart should go here to take every bend ahead: read from the plan.
    float SafeSpeed(const CarController& car, WaypointRoute& r);
    // The fastest this driver may go at each of the route's bend stations and still brake in time
    // for every bend ahead, squared (m^2/s^2; infinite where nothing needs slowing for). Made from
    // the route's bends and the kart's corner speeds; made again when either changes.
    struct SpeedPlan {
        Handle<WaypointRoute> route;
        unsigned long long revision = 0;
        uint32_t tuning[4] = {};  // the bits of what the corner speeds depend on
        float spacing = 0.0f;
        bool loop = false;
        std::vector<float> squared;
    };
    const SpeedPlan& Plan(const CarController& car, WaypointRoute& r);
    float OvertakeOffset(const CarController& car, const WaypointRoute& r, float dt);
    // Where the line should move to pass or make room, and how fast to follow a kart that blocks it.
    void LookAtRivals(const CarController& car, const WaypointRoute& r);
    // A kart ahead that this one is catching, in the route's terms: the room along between the two
    // karts' ends, where its centre is across the route (metres right), how far it reaches to
    // either side of that, and its speed along the route.
    struct InTheWay {
        float gap, across, halfWidth, speed;
        const GameObject* kart;
    };
    // Where to go round the karts in the way, nearest first, within the room between the walls
    // and the karts alongside (loRoom..hiRoom, metres right of the route): the line to take and
    // how far across this kart must move before it reaches them. False when they leave no way
    // through.
    // `drift`: how fast (m/s) this kart already moves across the route, to the right.
    bool WayRound(const InTheWay* karts, size_t count, float me, float drift, float halfWidth, float loRoom,
                  float hiRoom, float* line, float* shift);
    // Metres of open road right (and left, given -1) of the route at that distance along it: up to
    // the first wall or barrier, at most `probe`.
    float RoomAcross(const WaypointRoute& r, float along, float side, float probe) const;
    bool WallAhead(const CarController& car) const;
    // Watches for a stuck kart and runs the back-off; true while it is driving the kart.
    bool Recover(CarController& car, float desiredSteer, float dt, Command* out);
    void Apply(CarController& car, const Command& c);
    void RefreshRivals();
    // Where every kart stands in this fixed step, gathered once for all the drivers of the scene
    // (the first driver holds it). Only the physics step moves karts while the drivers step, so
    // one gathering serves every driver until the next step.
    struct Traffic {
        struct Kart {
            const CarController* car;
            const GameObject* object;
        };
        int64_t frame = -1;
        int step = -1;
        std::vector<Kart> karts;
        std::vector<float> x, y, z;        // where each kart stands, side by side for a quick walk
        std::vector<float> vx, vz;         // and how fast it goes
        std::vector<glm::vec2> footprint;  // half its width and half its length
        std::vector<const CarController*> footprintOf;  // the karts the footprints were read for
        // The karts in order of one world axis (x or z), with where they stand in that order. A
        // driver reads the order along its own heading, where the field is spread out.
        struct Order {
            std::vector<uint32_t> by;  // kept: nearly sorted already
            std::vector<float> sortedX, sortedY, sortedZ;
            bool sorted = false;  // false when a key is not a number
        };
        Order order[2];                    // by x, by z
        std::vector<CarController*> cars;  // kept, so a gathering allocates nothing
    };
    const Traffic& CurrentTraffic();

    Handle<CarController> car_;
    float skill_ = 0.5f;
    float wobblePhase_ = 0.0f;
    float clock_ = 0.0f;
    float progress_ = -1.0f;
    float offset_ = 0.0f;
    float wantedOffset_ = 0.0f;  // where the line is moving to, from the last look at the rivals
    int routeSteps_ = 0;
    int stagger_ = -1;          // which of two steps this driver looks at its rivals on; -1 before the first
    float followSpeed_ = 1e9f;  // m/s, behind a kart that blocks the line
    // From the last look: going round a kart in the way (the line moves briskly and the driver
    // stops wandering), and whether the karts ahead leave no way through (it may stop for them).
    bool avoiding_ = false;
    bool blocked_ = false;
    bool brisk_ = false;     // the line moves briskly: going round, or making room for a kart alongside
    bool hemmed_ = false;    // too near a kart to swerve round it: it stops, then backs off
    bool swerving_ = false;  // a swerve round a kart in the way is still to make
    int passSide_ = 0;       // the side (-1 left, 1 right) it chose to go round on; kept while it lasts
    const GameObject* passing_ = nullptr;  // the first kart of those it goes round, only to tell a new one
    // The open road either side of the route where it last looked for walls.
    float roomAt_ = std::numeric_limits<float>::quiet_NaN();
    float roomLeft_ = 0.0f, roomRight_ = 0.0f;
    unsigned long long roomRevision_ = 0;
    float calm_ = 1.0f;  // how much of its usual wander the driver allows itself, 0..1
    float stuckTime_ = 0.0f;
    float reverseTime_ = 0.0f;
    float reverseElapsed_ = 0.0f;
    float reverseStill_ = 0.0f;
    float reverseSteer_ = 0.0f;
    float lastThrottle_ = 0.0f;
    float lastBrake_ = 0.0f;
    float rivalRefresh_ = 0.0f;
    int recoveries_ = 0;
    // This driver's fixed steps in the current frame, the same count for every driver that has
    // stepped since the frame began; not to be trusted in a frame it was enabled partway through.
    int64_t stepFrame_ = -1;
    int step_ = 0;
    int64_t enabledMidFrame_ = -1;
    Traffic traffic_;
    std::vector<uint32_t> nearby_;  // kept: the rivals close enough to look at, this step
    std::vector<Handle<CarController>> rivals_;
    std::vector<CarController*> cars_;  // kept, so a refresh allocates nothing
    CornerSpeedTable corners_;
    SpeedPlan plan_;
    std::vector<float> planScratch_;
    // Where the route searches last found this kart's points: only a head start, never an answer.
    mutable int lineSegment_ = 0, nearSegment_ = 0, placeSegment_ = 0;

    ChasePhase phase_ = ChasePhase::Stage;
    float phaseTime_ = 0.0f;
    float cooldown_ = 0.0f;
    float slotJitter_ = 0.0f;   // radians added to this chaser's side of the target
    float patience_ = 1.0f;     // seconds, at least, between rams
    float care_ = 1.0f;         // how hard it keeps clear of other chasers
    float stageRadius_ = 9.0f;  // metres from the target where it waits its turn
    float backBlocked_ = 0.0f;
    float targetPace_ = 0.0f;  // m/s, the chased kart's speed over the last second or two
    int rams_ = 0;
};

}  // namespace tw
