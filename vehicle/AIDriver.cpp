#include "vehicle/AIDriver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/CarController.h"

namespace tw {
namespace {
constexpr float kStuckSpeed = 1.0f;  // m/s
constexpr float kStuckSeconds = 1.5f;
constexpr float kReverseSeconds = 1.0f;
constexpr float kPlanDecel = 11.0f;          // m/s^2 the driver plans to brake with
constexpr float kCurvatureHalfSpan = 4.0f;   // m either side, at least, when reading a curvature
constexpr float kStraightCurvature = 1e-3f;  // 1/m: gentler than this, nothing to slow for
constexpr float kBrakeMargin = 2.0f;         // m the driver allows before its braking bites
constexpr float kSideGap = 2.8f;             // m between kart centres when side by side
constexpr float kMaxOffset = 3.5f;           // m the line may move off the route
constexpr float kOffsetRate = 2.5f;          // m/s the line moves sideways
constexpr float kPlaceWindow = 3.0f;         // m along the route, at least, where a driver finds itself again
constexpr float kRivalRefreshSeconds = 1.0f;
// Going round karts in the way.
constexpr float kStripHalfWidth = 10.0f;     // m either side of the kart's heading that it looks ahead
constexpr float kAlongsideHalfWidth = 6.0f;  // and alongside, and at the karts within the usual reach
constexpr float kSightBase = 12.0f;          // m ahead it looks at a kart no slower than itself
constexpr float kSightSeconds = 1.7f;        // and this long ahead at the speed it catches one up
constexpr float kPassClearance = 0.5f;       // m between the karts' sides, at least, going round
constexpr float kWallClearance = 0.6f;       // m from a wall or barrier, at least
constexpr float kRoomProbe = 12.0f;          // m across the road it looks for walls
constexpr float kProjectBeyond = 12.0f;      // m ahead past which a kart's place on the route is searched for
constexpr float kRoomReuse = 1.0f;           // m along within which the room it found last still holds
constexpr float kMaxAvoidOffset = 8.0f;      // m the line may move off the route to go round
constexpr float kClusterDepth = 6.0f;        // m, and the next kClusterSeconds at the kart's speed: karts
constexpr float kClusterSeconds = 0.8f;      // this much further on than the nearest are gone round together
constexpr float kAvoidDecel = 7.0f;          // m/s^2 it brakes with for karts it cannot go round
constexpr float kStopShort = 2.0f;           // m it stops short of them
constexpr float kSwerveAccel = 5.0f;         // m/s^2 sideways it counts on, going round
constexpr float kSwerveLag = 0.45f;          // s before a swerve tells
constexpr float kAvoidOffsetRate = 8.0f;     // m/s the line moves sideways going round
constexpr float kHemmedGap = 0.8f;           // m: nearer than this with a swerve still to make, it backs off
constexpr float kHemmedSeconds = 0.5f;       // after standing hemmed in this long
constexpr float kCalmRate = 1.0f;            // 1/s the wander fades out going round, and back after
constexpr size_t kMaxInTheWay = 8;
const glm::vec2 kKartFootprint(0.65f, 1.0f);  // half width and half length, without a solid box
constexpr float kPi = 3.14159265f;
// Chasing.
constexpr float kRamDistance = 2.45f;    // m between kart centres: close enough to have touched
constexpr float kFleeingSpeed = 8.0f;    // m/s: a target faster than this is hunted by all at once
constexpr float kFleeingWindow = 1.5f;   // s over which the target's pace is judged
constexpr float kHoldDistance = 3.0f;    // m from its waiting point where a chaser stops
constexpr float kClearRadius = 7.0f;     // m within which a chaser steers away from other karts
constexpr float kGiveUpSeconds = 5.0f;   // a ram that has not landed by then is broken off
constexpr float kLongestWait = 7.0f;     // s a chaser heads for its side before ramming anyway
constexpr float kPatienceLimit = 15.0f;  // s a chaser waits its turn before going regardless
constexpr float kLongestBackOff = 2.5f;  // s of reversing after a ram
constexpr float kRamSpeed = 11.0f;       // m/s a chaser rams a standing target at, at most
constexpr float kThreatRadius = 12.0f;   // m within which the runner swerves from a chaser

glm::vec2 Flat(const glm::vec3& v) {
    return {v.x, v.z};
}

// Half the width and half the length of the kart's solid box.
glm::vec2 Footprint(const GameObject& kart) {
    const BoxCollider* box = kart.GetComponent<BoxCollider>();
    if (!box || box->isTrigger) return kKartFootprint;
    const glm::vec2 half(std::abs(box->size.x) * 0.5f, std::abs(box->size.z) * 0.5f);
    return std::isfinite(half.x) && std::isfinite(half.y) ? half : kKartFootprint;
}

// How far a kart of that footprint, heading `facing`, reaches either side of its centre across
// `dir` (x) and along it (y).
glm::vec2 Reach(const glm::vec2& footprint, const glm::vec3& facing, const glm::vec3& dir) {
    const glm::vec2 f = Flat(facing);
    const float len = glm::length(f);
    if (!(len > 1e-4f)) return glm::vec2(std::max(footprint.x, footprint.y));
    const float c = std::abs(f.x * dir.x + f.y * dir.z) / len;
    const float s = std::abs(f.x * dir.z - f.y * dir.x) / len;
    return {c * footprint.x + s * footprint.y, s * footprint.x + c * footprint.y};
}
}  // namespace

bool CornerSpeedTable::Holds(float mid, float curvature, float gripLimit, float yawLimit) {
    return mid * mid * curvature <= gripLimit && mid * curvature <= yawLimit;
}

float CornerSpeedTable::Search(const CarController& car, float cornerGrip, float curvature) {
    float lo = 2.0f, hi = car.topSpeed();
    for (int i = 0; i < kSteps; ++i) {
        const float mid = 0.5f * (lo + hi);
        const bool holds =
            Holds(mid, curvature, car.LateralGripLimit(mid) * cornerGrip, car.MaxYawRate(mid) * 0.85f);
        (holds ? lo : hi) = mid;
    }
    return lo;
}

float CornerSpeedTable::Limit(const CarController& car, float cornerGrip, int node, float mid) {
    float& limit = limits_[static_cast<size_t>(node)];
    if (!std::isnan(limit)) return limit;
    const float grip = car.LateralGripLimit(mid) * cornerGrip;
    const float yaw = car.MaxYawRate(mid) * 0.85f;
    // Both sides grow with the curvature, so "holds" is true up to one curvature and false past
    // it; non-negative floats sort as their bits do, so halve over the bits for the last true one.
    auto holds = [&](uint32_t bits) { return Holds(mid, std::bit_cast<float>(bits), grip, yaw); };
    const uint32_t kInfinity = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
    if (!holds(0)) {
        limit = -1.0f;
    } else if (holds(kInfinity)) {
        limit = std::numeric_limits<float>::infinity();
    } else {
        uint32_t yes = 0, no = kInfinity;
        while (no - yes > 1) {
            const uint32_t m = yes + (no - yes) / 2;
            (holds(m) ? yes : no) = m;
        }
        limit = std::bit_cast<float>(yes);
    }
    return limit;
}

float CornerSpeedTable::Speed(const CarController& car, float cornerGrip, float curvature) {
    if (!(curvature >= 0.0f)) return Search(car, cornerGrip, curvature);
    if (limits_.empty() || topSpeedKmh_ != car.topSpeedKmh || grip_ != car.grip ||
        steering_ != car.steering || cornerGrip_ != cornerGrip) {
        limits_.assign(size_t{1} << kSteps, std::numeric_limits<float>::quiet_NaN());
        topSpeedKmh_ = car.topSpeedKmh;
        grip_ = car.grip;
        steering_ = car.steering;
        cornerGrip_ = cornerGrip;
    }
    float lo = 2.0f, hi = car.topSpeed();
    int node = 1;
    for (int i = 0; i < kSteps; ++i) {
        const float mid = 0.5f * (lo + hi);
        float limit = limits_[static_cast<size_t>(node)];
        if (std::isnan(limit)) limit = Limit(car, cornerGrip, node, mid);
        const bool holds = curvature <= limit;
        (holds ? lo : hi) = mid;
        node = node * 2 + (holds ? 1 : 0);
    }
    return lo;
}

void AIDriver::SetRoute(WaypointRoute* r) {
    route = r ? r->HandleAs<WaypointRoute>() : Handle<WaypointRoute>();
    drivingType = DrivingType::FollowRoute;
    progress_ = -1.0f;
}

void AIDriver::OnRescued() {
    progress_ = -1.0f;
    stuckTime_ = reverseTime_ = reverseElapsed_ = reverseStill_ = 0.0f;
}

void AIDriver::SetChaseTarget(GameObject* target) {
    chaseTarget = target ? target->handle() : Handle<GameObject>();
    drivingType = DrivingType::ChaseTarget;
}

void AIDriver::SetEvade(WaypointRoute* r) {
    SetRoute(r);
    drivingType = DrivingType::Evade;
}

void AIDriver::Awake() {
    if (auto* c = GetComponent<CarController>()) car_ = c->HandleAs<CarController>();
    if (!(skill >= 0.0f)) skill = Random::Range(0.2f, 0.9f);
    skill = std::min(skill, 1.0f);
    skill_ = skill;
    wobblePhase_ = Random::Range(0.0f, 2.0f * kPi);
    if (drivingType == DrivingType::ChaseTarget) {
        // Each chaser has its own temper: where exactly it waits, how long it waits between rams,
        // how carefully it keeps clear of the others.
        slotJitter_ = Random::Range(-0.35f, 0.35f);
        stageRadius_ = Random::Range(7.5f, 11.0f);
        patience_ = Random::Range(0.3f, 1.5f) * (1.6f - skill_);
        care_ = std::clamp(Random::Range(0.5f, 1.0f) * (0.5f + skill_), 0.3f, 1.4f);
    }
}

void AIDriver::OnEnable() {
    enabledMidFrame_ = Time::inFixedStep ? Time::frameCount : -1;
}

void AIDriver::OnDisable() {
    // Hand the kart back without a foot left on the pedals; a hard stop set by the race stays.
    CarController* car = car_.get();
    if (!car) return;
    car->throttleInput = 0.0f;
    car->steerInput = 0.0f;
    if (car->brakeInput == lastBrake_ && car->brakeInput <= 1.0f) car->brakeInput = 0.0f;
    lastBrake_ = 0.0f;
}

void AIDriver::RefreshRivals() {
    rivals_.clear();
    gameObject().scene().CollectObjectsOfType(cars_);
    for (CarController* c : cars_)
        if (&c->gameObject() != &gameObject()) rivals_.push_back(c->HandleAs<CarController>());
}

void AIDriver::FixedUpdate() {
    if (stepFrame_ != Time::frameCount) {
        stepFrame_ = Time::frameCount;
        step_ = 0;
    } else {
        ++step_;
    }
    CarController* car = car_.get();
    if (!car) {
        if ((car = GetComponent<CarController>())) car_ = car->HandleAs<CarController>();
        if (!car) return;
    }
    const float dt = Time::fixedDeltaTime;
    clock_ += dt;
    if (!car->canControl || !car->isActiveAndEnabled()) {
        stuckTime_ = 0.0f;
        reverseTime_ = 0.0f;
        return;
    }
    // The kept list of rivals serves chasing and running; on the route the shared gathering of
    // kart positions does, so the list waits (and is made at once should the driving change).
    if (drivingType == DrivingType::FollowRoute) {
        rivalRefresh_ = 0.0f;
    } else if ((rivalRefresh_ -= dt) <= 0.0f) {
        RefreshRivals();
        rivalRefresh_ = kRivalRefreshSeconds;
    }

    Command c;
    if (drivingType == DrivingType::ChaseTarget) {
        GameObject* target = chaseTarget.get();
        if (!target || !target->activeInHierarchy()) {
            Apply(*car, Command{0.0f, 0.0f, 0.5f});
            return;
        }
        c = Chase(*car, *target, dt);
    } else if (drivingType == DrivingType::Evade) {
        WaypointRoute* r = route.get();
        if (!r || r->Count() < 2) {
            Apply(*car, Command{0.0f, 0.0f, 0.5f});
            return;
        }
        c = Evade(*car, *r, dt);
    } else {
        WaypointRoute* r = route.get();
        if (!r || r->Count() < 2) {
            Apply(*car, Command{0.0f, 0.0f, 0.5f});
            return;
        }
        c = FollowRoute(*car, *r, dt);
    }
    Command recovery;
    if (Recover(*car, c.steer, dt, &recovery)) {
        c = recovery;
        if (!recovering() && drivingType != DrivingType::ChaseTarget)
            if (WaypointRoute* r = route.get()) progress_ = r->DistanceAlong(car->transform().position());
    }
    Apply(*car, c);
}

void AIDriver::Apply(CarController& car, const Command& c) {
    car.throttleInput = c.throttle;
    car.steerInput = c.steer;
    // Never undo a hard stop that the race asked for.
    if (car.brakeInput <= 1.0f) {
        car.brakeInput = c.brake;
        lastBrake_ = c.brake;
    }
    lastThrottle_ = c.throttle;
}

float AIDriver::SteerTowards(const CarController& car, const glm::vec3& target) const {
    const Transform& t = car.transform();
    const glm::vec3 local = t.InverseTransformDirection(target - t.position());
    const float dist = std::max(0.5f, std::sqrt(local.x * local.x + local.z * local.z));
    const float alpha = std::atan2(local.x, local.z);
    const float v = car.forwardSpeed();
    // Pure pursuit: the arc through the target point asks for this yaw rate.
    const float curvature = 2.0f * std::sin(alpha) / dist;
    const float maxYaw = car.MaxYawRate(v);
    float steer = maxYaw > 0.2f ? curvature * std::abs(v) / maxYaw : 0.0f;
    // Slow, or the target behind: turn hard towards it.
    if (std::abs(v) < 3.0f || std::abs(alpha) > kPi * 0.5f) steer = alpha / 0.5f;
    return std::clamp(steer, -1.0f, 1.0f);
}

const AIDriver::SpeedPlan& AIDriver::Plan(const CarController& car, WaypointRoute& r) {
    const float cornerGrip = 0.78f + 0.22f * skill_;
    const uint32_t tuning[4] = {std::bit_cast<uint32_t>(car.topSpeedKmh), std::bit_cast<uint32_t>(car.grip),
                                std::bit_cast<uint32_t>(car.steering), std::bit_cast<uint32_t>(cornerGrip)};
    const unsigned long long revision = r.Revision();
    if (plan_.route.get() == &r && plan_.revision == revision &&
        std::equal(std::begin(tuning), std::end(tuning), std::begin(plan_.tuning)))
        return plan_;
    plan_.route = r.HandleAs<WaypointRoute>();
    plan_.revision = revision;
    std::copy(std::begin(tuning), std::end(tuning), std::begin(plan_.tuning));

    // Read a bend over at least a segment or so: a route is a polyline, and a span that catches a
    // single corner point would see the whole bend in a few metres.
    const int segments = r.loop ? r.Count() : r.Count() - 1;
    const float span =
        std::max(kCurvatureHalfSpan, 0.75f * r.Length() / static_cast<float>(std::max(1, segments)));
    const WaypointRoute::Bends& bends = r.BendsAlong(span);
    plan_.spacing = bends.spacing;
    plan_.loop = r.loop;
    const size_t n = bends.curvature.size();
    constexpr float kNoLimit = std::numeric_limits<float>::infinity();
    // The fastest speed whose cornering force the tyres hold and whose yaw rate the steering
    // reaches, at each station (a nearly straight one limits nothing).
    std::vector<float>& corner = planScratch_;
    corner.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const float k = bends.curvature[i];
        if (!(k >= kStraightCurvature)) {
            corner[i] = kNoLimit;
            continue;
        }
        const float lo = corners_.Speed(car, cornerGrip, k);
        corner[i] = lo * lo;
    }
    // Braking back from each bend: from the stations after i, the speed from which the planned
    // braking reaches each one's corner speed, the braking starting kBrakeMargin metres on.
    const float perStation = 2.0f * kPlanDecel * bends.spacing;
    const size_t margin =
        n == 0 ? 0 : static_cast<size_t>(std::lround(std::min(kBrakeMargin / bends.spacing, float(n))));
    plan_.squared.assign(n, kNoLimit);
    // braking[k]: the least over stations j >= k of corner[j] + 2 a (x_j - x_k), round the loop
    // (two laps back reach every bend) or to the end of an open route.
    float carried = kNoLimit;
    for (size_t pass = r.loop ? 2 : 1; pass-- > 0;)
        for (size_t k = n; k-- > 0;) {
            carried = std::min(corner[k], carried + perStation);
            if (pass == 0) plan_.squared[k] = carried;
        }
    // Within the margin the corner speed holds as it is; past it, the braking from i + margin.
    std::vector<float> braking = plan_.squared;
    for (size_t i = 0; i < n; ++i) {
        float allowed = kNoLimit;
        for (size_t t = 0; t < margin; ++t) {
            size_t j = i + t;
            if (j >= n) {
                if (!plan_.loop) break;
                j -= n;
            }
            allowed = std::min(allowed, corner[j]);
        }
        size_t j = i + margin;
        if (j >= n && plan_.loop) j -= n;
        if (j < n) allowed = std::min(allowed, braking[j]);
        plan_.squared[i] = allowed;
    }
    return plan_;
}

float AIDriver::SafeSpeed(const CarController& car, WaypointRoute& r) {
    const SpeedPlan& plan = Plan(car, r);
    const float none = car.topSpeed() * 2.0f;
    const size_t n = plan.squared.size();
    if (n == 0) return none;
    // Between two stations, the squared speeds in proportion (the nearer limit where only one has).
    // The place is one found on the route, so already within it (the end of a loop reads as its start).
    const float u = std::max(0.0f, progress_) / plan.spacing;
    const size_t i = std::min(n - 1, static_cast<size_t>(std::max(0.0f, u)));
    const size_t j = i + 1 < n ? i + 1 : (plan.loop ? 0 : i);
    const float a = plan.squared[i], b = plan.squared[j];
    const float squared = std::isinf(a) || std::isinf(b)
                              ? std::min(a, b)
                              : a + (b - a) * std::clamp(u - static_cast<float>(i), 0.0f, 1.0f);
    return std::isinf(squared) ? none : std::min(none, std::sqrt(squared));
}

const AIDriver::Traffic& AIDriver::CurrentTraffic() {
    Scene& scene = gameObject().scene();
    AIDriver* lead = scene.FindObjectOfType<AIDriver>();
    Traffic& t = lead ? lead->traffic_ : traffic_;
    const bool counted = enabledMidFrame_ != Time::frameCount;
    if (counted && t.frame == Time::frameCount && t.step == step_) return t;
    scene.CollectObjectsOfType(t.cars);
    // The karts' sizes, read again only when the field changes.
    if (!std::equal(t.cars.begin(), t.cars.end(), t.footprintOf.begin(), t.footprintOf.end())) {
        t.footprintOf.assign(t.cars.begin(), t.cars.end());
        t.footprint.clear();
        for (const CarController* c : t.cars) t.footprint.push_back(Footprint(c->gameObject()));
    }
    t.karts.clear();
    t.x.clear();
    t.y.clear();
    t.z.clear();
    t.vx.clear();
    t.vz.clear();
    for (const CarController* c : t.cars) {
        t.karts.push_back({c, &c->gameObject()});
        const glm::vec3 p = c->transform().position();
        t.x.push_back(p.x);
        t.y.push_back(p.y);
        t.z.push_back(p.z);
        const Rigidbody* body = c->rigidbody();
        const glm::vec3 v = body ? body->velocity() : glm::vec3(0.0f);
        t.vx.push_back(v.x);
        t.vz.push_back(v.z);
    }
    // Karts move little from one step to the next, so last step's order sorts again in a pass or
    // two. Any order of the right length is a start; a new number of karts starts afresh.
    const size_t n = t.karts.size();
    for (int axis = 0; axis < 2; ++axis) {
        Traffic::Order& o = t.order[axis];
        const std::vector<float>& key = axis == 0 ? t.x : t.z;
        if (o.by.size() != n) {
            o.by.resize(n);
            for (size_t i = 0; i < n; ++i) o.by[i] = static_cast<uint32_t>(i);
        }
        o.sorted = std::all_of(key.begin(), key.end(), [](float k) { return std::isfinite(k); });
        if (!o.sorted) continue;
        for (size_t i = 1; i < n; ++i) {
            const uint32_t k = o.by[i];
            size_t j = i;
            for (; j > 0 && key[o.by[j - 1]] > key[k]; --j) o.by[j] = o.by[j - 1];
            o.by[j] = k;
        }
        o.sortedX.resize(n);
        o.sortedY.resize(n);
        o.sortedZ.resize(n);
        for (size_t i = 0; i < n; ++i) {
            o.sortedX[i] = t.x[o.by[i]];
            o.sortedY[i] = t.y[o.by[i]];
            o.sortedZ[i] = t.z[o.by[i]];
        }
    }
    // A count that may be off is never left for another driver to trust.
    t.frame = counted ? Time::frameCount : -1;
    t.step = step_;
    return t;
}

float AIDriver::OvertakeOffset(const CarController& car, const WaypointRoute& r, float dt) {
    // The rivals are looked at every other step (half the drivers one step, half the next), as a
    // driver glances round: what was seen holds in between.
    if (stagger_ < 0 || ((++routeSteps_ + stagger_) & 1) == 0) LookAtRivals(car, r);
    const float step = (brisk_ ? kAvoidOffsetRate : kOffsetRate) * dt;
    offset_ += std::clamp(wantedOffset_ - offset_, -step, step);
    return offset_;
}

void AIDriver::LookAtRivals(const CarController& car, const WaypointRoute& r) {
    const Transform& t = car.transform();
    const float v = std::max(0.0f, car.forwardSpeed());
    // Metres right of the line at that distance along it; the line's heading there, if asked.
    auto lateral = [&](const glm::vec3& p, float along, glm::vec3* heading = nullptr) {
        const glm::vec3 dir = r.DirectionAtDistance(along, &nearSegment_);
        const glm::vec3 rel = p - r.PointAtDistance(along, &nearSegment_);
        if (heading) *heading = dir;
        return rel.x * dir.z - rel.z * dir.x;
    };
    float desired = 0.0f;
    // Room left by the karts alongside: to hold a gap (lo..hi), and to squeeze by (tight).
    float lo = -kMaxOffset;
    float hi = kMaxOffset;
    float loTight = -kMaxAvoidOffset;
    float hiTight = kMaxAvoidOffset;
    followSpeed_ = 1e9f;
    const float reach = 4.0f + v * 0.6f;
    // A kart standing in the road is seen from further off than one racing along.
    const float sight = std::max(reach, kSightBase + kSightSeconds * v);
    // Each rival in this kart's frame, only across (x) and ahead (z): the two rows of the same
    // matrix InverseTransformPoint applies, summed in the same order, so the same numbers.
    const glm::mat4& toLocal = t.WorldToLocal();  // this kart does not move during the walk
    const float ax = toLocal[0][0], bx = toLocal[1][0], cx = toLocal[2][0], dx = toLocal[3][0];
    const float az = toLocal[0][2], bz = toLocal[1][2], cz = toLocal[2][2], dz = toLocal[3][2];
    const GameObject* self = &gameObject();
    const Traffic& traffic = CurrentTraffic();
    const float* xs = traffic.x.data();
    const float* ys = traffic.y.data();
    const float* zs = traffic.z.data();
    // This kart's heading in the world: the third row of the matrix that turns the world into its frame.
    const float headX = az, headZ = cz;
    const float* vxs = traffic.vx.data();
    const float* vzs = traffic.vz.data();
    // The cheap test first: most rivals are nowhere near. One alongside is looked at; one ahead
    // only while this kart catches it up (or is about to touch it), and far ahead only when it
    // catches it up quickly: else it changes nothing, so its place on the line is not looked up.
    auto inView = [&](uint32_t i, float x, float z) {
        if (z < -2.5f || z > sight || std::abs(x) > kStripHalfWidth) return false;
        if (z < 2.5f) return std::abs(x) <= kAlongsideHalfWidth;
        const float closing = v - (vxs[i] * headX + vzs[i] * headZ);
        if (!(closing > 0.5f || z < 4.0f)) return false;
        return (z <= reach && std::abs(x) <= kAlongsideHalfWidth) ||
               z <= kSightBase + kSightSeconds * closing;
    };
    const size_t n = traffic.karts.size();
    auto far = [&](size_t i) {
        const float x = (ax * xs[i] + bx * ys[i]) + (cx * zs[i] + dx);
        const float z = (az * xs[i] + bz * ys[i]) + (cz * zs[i] + dz);
        return !inView(static_cast<uint32_t>(i), x, z);
    };
    nearby_.clear();
    // Level and unscaled (across and ahead depend on a rival's x and z alone, through a turn):
    // only the karts whose x (or z) lies within the strip's reach of this one's (and a little
    // more, for rounding) can be in it. The axis nearer the kart's heading is read, as the field
    // is strung out along the road. Looked at in their place in the list, as a walk of all would.
    const bool turnOnly = bx == 0.0f && bz == 0.0f && std::abs(ax * ax + cx * cx - 1.0f) < 1e-3f &&
                          std::abs(az * az + cz * cz - 1.0f) < 1e-3f && std::abs(ax * az + cx * cz) < 1e-3f;
    // The world x of a local (across, along) offset is ax across + az along; its z, cx across + cz along.
    const int axis = std::abs(cz) > std::abs(az) ? 1 : 0;
    if (turnOnly && traffic.order[axis].sorted) {
        const Traffic::Order& order = traffic.order[axis];
        const float ua = axis == 0 ? ax : cx, ub = axis == 0 ? az : cz;
        // The strip's corners, turned back into the world: their least and greatest x (or z).
        const glm::vec3 here = t.position();
        const float me = axis == 0 ? here.x : here.z;
        const float ahead = std::max(2.5f, sight);
        float least = 0.0f, most = 0.0f;
        for (const float across : {-kStripHalfWidth, kStripHalfWidth})
            for (const float along : {-2.5f, ahead}) {
                const float w = ua * across + ub * along;
                least = std::min(least, w);
                most = std::max(most, w);
            }
        const float slack = 0.1f + 1e-3f * ahead;
        const auto& key = axis == 0 ? order.sortedX : order.sortedZ;
        const size_t from =
            static_cast<size_t>(std::lower_bound(key.begin(), key.end(), me + least - slack) - key.begin());
        const size_t to =
            static_cast<size_t>(std::upper_bound(key.begin(), key.end(), me + most + slack) - key.begin());
        const float* sx = order.sortedX.data();
        const float* sy = order.sortedY.data();
        const float* sz = order.sortedZ.data();
        for (size_t c = from; c < to; ++c) {
            const float x = (ax * sx[c] + bx * sy[c]) + (cx * sz[c] + dx);
            const float z = (az * sx[c] + bz * sy[c]) + (cz * sz[c] + dz);
            const uint32_t k = order.by[c];
            if (!inView(k, x, z)) continue;
            // Into list order as they come (there are only ever a few).
            nearby_.push_back(k);
            for (size_t j = nearby_.size() - 1; j > 0 && nearby_[j - 1] > k; --j)
                std::swap(nearby_[j - 1], nearby_[j]);
        }
    } else {
        for (size_t i = 0; i < n; ++i)
            if (!far(i)) nearby_.push_back(static_cast<uint32_t>(i));
    }
    const size_t found = nearby_.size();
    if (stagger_ < 0)
        for (size_t i = 0; i < n; ++i)
            if (traffic.karts[i].object == self) stagger_ = static_cast<int>(i & 1);
    stagger_ = std::max(stagger_, 0);
    glm::vec2 mine = kKartFootprint;
    for (size_t c = 0; c < found; ++c)
        if (traffic.karts[nearby_[c]].object == self) mine = traffic.footprint[nearby_[c]];
    std::array<InTheWay, kMaxInTheWay> inTheWay;
    size_t ways = 0;
    for (size_t c = 0; c < found; ++c) {
        const size_t i = nearby_[c];
        glm::vec3 local;
        local.x = (ax * xs[i] + bx * ys[i]) + (cx * zs[i] + dx);
        local.z = (az * xs[i] + bz * ys[i]) + (cz * zs[i] + dz);
        const Traffic::Kart& k = traffic.karts[i];
        const CarController* other = k.car;
        if (k.object == self || other->IsDestroyed() || !k.object->activeInHierarchy()) continue;
        const glm::vec3 p(xs[i], ys[i], zs[i]);
        if (local.z < 2.5f) {
            // Alongside: hold a gap rather than lean on it, and never cross it.
            glm::vec3 dir;
            const float theirs = lateral(p, progress_ + local.z, &dir);
            const float halfWidth = Reach(traffic.footprint[i], other->transform().forward(), dir).x;
            const float gap = halfWidth + mine.x + (kSideGap - 2.0f * kKartFootprint.x);
            const float tight = halfWidth + mine.x + kPassClearance;
            if (local.x > 0.0f) {
                hi = std::min(hi, theirs - gap);
                hiTight = std::min(hiTight, theirs - tight);
            } else {
                lo = std::max(lo, theirs + gap);
                loTight = std::max(loTight, theirs + tight);
            }
            continue;
        }
        // Ahead, and being caught up: where it is on the route, found near where it would be on a
        // straight road.
        const float along =
            r.DistanceAlongNear(p, progress_ + local.z, 3.0f + 0.25f * local.z, &nearSegment_);
        float ahead = along - progress_;
        if (r.loop) {
            const float length = r.Length();
            if (ahead > 0.5f * length) ahead -= length;
            if (ahead < -0.5f * length) ahead += length;
        }
        glm::vec3 dir;
        const float across = lateral(p, along, &dir);
        const glm::vec2 extent = Reach(traffic.footprint[i], other->transform().forward(), dir);
        const float speed = std::max(0.0f, traffic.vx[i] * dir.x + traffic.vz[i] * dir.z);
        const InTheWay way{ahead - mine.y - extent.y, across, extent.x, speed, k.object};
        // The nearest few, in order.
        size_t at = std::min(ways, kMaxInTheWay - 1);
        if (ways == kMaxInTheWay && way.gap >= inTheWay[at].gap) continue;
        for (; at > 0 && inTheWay[at - 1].gap > way.gap; --at) inTheWay[at] = inTheWay[at - 1];
        inTheWay[at] = way;
        ways = std::min(ways + 1, kMaxInTheWay);
    }

    avoiding_ = false;
    blocked_ = false;
    hemmed_ = false;
    swerving_ = false;
    // A new kart to go round first: the side is chosen afresh.
    if (ways == 0 || inTheWay[0].kart != passing_) passSide_ = 0;
    passing_ = ways > 0 ? inTheWay[0].kart : nullptr;
    if (ways > 0) {
        // The karts gone round together: the nearest and those just beyond it.
        const float nearest = inTheWay[0].gap;
        size_t together = 1;
        float slowest = inTheWay[0].speed;
        while (together < ways && inTheWay[together].gap <= nearest + kClusterDepth + kClusterSeconds * v)
            slowest = std::min(slowest, inTheWay[together++].speed);
        const float at = progress_ + std::max(0.0f, nearest + mine.y);
        const float meAcross = lateral(t.position(), progress_);
        // How fast this kart is already moving across the route (right).
        const glm::vec3 routeDir = r.DirectionAtDistance(progress_, &nearSegment_);
        const Rigidbody* body = car.rigidbody();
        const glm::vec3 vel = body ? body->velocity() : glm::vec3(0.0f);
        const float drift = vel.x * routeDir.z - vel.z * routeDir.x;
        if (!(std::abs(at - roomAt_) < kRoomReuse) || roomRevision_ != r.Revision()) {
            roomAt_ = at;
            roomRevision_ = r.Revision();
            roomLeft_ = RoomAcross(r, at, -1.0f, kRoomProbe);
            roomRight_ = RoomAcross(r, at, 1.0f, kRoomProbe);
        }
        const float loRoom = std::max(loTight, -roomLeft_ + mine.x + kWallClearance);
        const float hiRoom = std::min(hiTight, roomRight_ - mine.x - kWallClearance);
        float line = 0.0f, shift = 0.0f;
        const float gap = std::max(0.0f, nearest);
        // Fast enough to stop short of them still, if nothing else.
        const float stopping = slowest + std::sqrt(2.0f * kAvoidDecel * std::max(0.0f, gap - kStopShort));
        if (WayRound(inTheWay.data(), together, meAcross, drift, mine.x, loRoom, hiRoom, &line, &shift)) {
            desired = line;
            avoiding_ = shift > 0.0f || std::abs(line) > 0.05f;
            // Nose to nose, too near to swerve round: stop, and back off to make the room (see Recover).
            bool nose = false;
            for (size_t k = 0; k < together && inTheWay[k].gap < kHemmedGap; ++k)
                nose =
                    nose || std::abs(meAcross - inTheWay[k].across) < inTheWay[k].halfWidth + mine.x + 0.15f;
            if (shift > 0.0f && nose) {
                hemmed_ = true;
                blocked_ = true;
                followSpeed_ = 0.0f;
            } else if (shift > 0.0f) {
                // No faster than lets the swerve tell in time, or else lets it stop short.
                const float needed = kSwerveLag + 2.0f * std::sqrt(shift / kSwerveAccel);
                followSpeed_ = std::min(followSpeed_, std::max(slowest + gap / needed, stopping));
                swerving_ = true;
            }
        } else {
            // No way through: brake to stop short of them, holding the line it is on.
            blocked_ = true;
            passSide_ = 0;
            desired = offset_;
            followSpeed_ = std::min(followSpeed_, stopping);
        }
    }
    brisk_ = avoiding_;
    if (!avoiding_) {
        // A kart alongside that comes over is made room for at once.
        if (lo <= hi) {
            const float held = std::clamp(desired, lo, hi);
            brisk_ = std::abs(held - desired) > 0.05f;
            desired = held;
        }
        wantedOffset_ = std::clamp(desired, -kMaxOffset, kMaxOffset);
    } else {
        wantedOffset_ = std::clamp(desired, -kMaxAvoidOffset, kMaxAvoidOffset);
    }
}

bool AIDriver::WayRound(const InTheWay* karts, size_t count, float me, float drift, float halfWidth,
                        float loRoom, float hiRoom, float* line, float* shift) {
    // The stretches across the road that the karts close off, in order and run together.
    std::array<glm::vec2, kMaxInTheWay> shut;
    size_t spans = 0;
    for (size_t i = 0; i < count; ++i) {
        const float half = karts[i].halfWidth + halfWidth + kPassClearance;
        const glm::vec2 span(karts[i].across - half, karts[i].across + half);
        size_t at = spans++;
        for (; at > 0 && shut[at - 1].x > span.x; --at) shut[at] = shut[at - 1];
        shut[at] = span;
    }
    size_t merged = 0;
    for (size_t i = 0; i < spans; ++i) {
        if (merged > 0 && shut[i].x <= shut[merged - 1].y)
            shut[merged - 1].y = std::max(shut[merged - 1].y, shut[i].y);
        else
            shut[merged++] = shut[i];
    }
    // The open stretches between them, within the room.
    std::array<glm::vec2, kMaxInTheWay + 1> open;
    size_t opens = 0;
    float from = loRoom;
    for (size_t i = 0; i <= merged; ++i) {
        const float to = i < merged ? std::min(shut[i].x, hiRoom) : hiRoom;
        if (to >= from) open[opens++] = glm::vec2(from, to);
        if (i < merged) from = std::max(from, shut[i].y);
    }
    // Within a stretch, as near the route as leaves the usual gap to its sides where it is wide
    // enough for that, else down its middle.
    auto lineIn = [](const glm::vec2& stretch) {
        const float spare = kSideGap - 2.0f * kKartFootprint.x - kPassClearance;
        if (stretch.y - stretch.x < 2.0f * spare) return 0.5f * (stretch.x + stretch.y);
        return std::clamp(0.0f, stretch.x + spare, stretch.y - spare);
    };
    // Already clear of them: stay so.
    for (size_t i = 0; i < opens; ++i)
        if (me >= open[i].x && me <= open[i].y) {
            *line = lineIn(open[i]);
            *shift = 0.0f;
            return true;
        }
    // Else the nearest open stretch either side, unless one side is already chosen.
    const glm::vec2* left = nullptr;
    const glm::vec2* right = nullptr;
    for (size_t i = 0; i < opens; ++i) {
        if (open[i].y < me) left = &open[i];
        if (open[i].x > me && !right) right = &open[i];
    }
    if (!left && !right) return false;
    int side = 0;
    if (left && right) {
        // How far there is to go either way, counting the way the kart already drifts.
        const float toLeft = me - left->y + drift * kSwerveLag, toRight = right->x - me - drift * kSwerveLag;
        if (std::abs(toLeft - toRight) > 0.3f) {
            side = toLeft < toRight ? -1 : 1;
        } else if (passSide_ != 0) {  // about as near either way: the side it chose
            side = passSide_;
        } else {  // else the side whose line is nearer the route, then the one with more room
            const float nearLeft = std::abs(lineIn(*left)), nearRight = std::abs(lineIn(*right));
            if (std::abs(nearLeft - nearRight) > 0.3f)
                side = nearLeft < nearRight ? -1 : 1;
            else
                side = left->y - left->x > right->y - right->x ? -1 : 1;
        }
    } else {
        side = left ? -1 : 1;
    }
    const glm::vec2& chosen = side < 0 ? *left : *right;
    passSide_ = side;
    *line = lineIn(chosen);
    *shift = side < 0 ? me - chosen.y : chosen.x - me;
    return true;
}

float AIDriver::RoomAcross(const WaypointRoute& r, float along, float side, float probe) const {
    int segment = nearSegment_;
    const glm::vec3 dir = r.DirectionAtDistance(along, &segment);
    const glm::vec3 from = r.PointAtDistance(along, &segment);
    RaycastHit hit;
    if (gameObject().scene().physics().RaycastScenery(from, glm::vec3(dir.z, 0.0f, -dir.x) * side, probe,
                                                      &hit))
        return hit.distance;
    return probe;
}

AIDriver::Command AIDriver::FollowRoute(CarController& car, WaypointRoute& r, float dt) {
    const glm::vec3 pos = car.transform().position();
    const float v = std::max(0.0f, car.forwardSpeed());
    // From one step to the next the kart's place on the route moves well under a metre; the
    // window leaves room for a shove or a kart well off the line on the inside of a bend.
    progress_ = progress_ < 0.0f
                    ? r.DistanceAlong(pos)
                    : r.DistanceAlongNear(pos, progress_, kPlaceWindow + 0.15f * v, &placeSegment_);

    // Look further ahead at speed; a less able driver wanders off the line a little.
    const float lookAhead = 4.5f + 0.5f * v;
    const float target = progress_ + lookAhead;
    const glm::vec3 dir = r.DirectionAtDistance(target, &lineSegment_);
    const glm::vec3 right(dir.z, 0.0f, -dir.x);
    const float line = OvertakeOffset(car, r, dt);
    // Going round a kart, even a less able driver keeps its mind on the line.
    calm_ = std::clamp(calm_ + (avoiding_ ? -kCalmRate : kCalmRate) * dt, 0.0f, 1.0f);
    const float wander = calm_ * (1.0f - skill_) * 1.2f * std::sin(clock_ * 0.8f + wobblePhase_);
    const glm::vec3 aim = r.PointAtDistance(target, &lineSegment_) + right * (line + wander);

    Command c;
    c.steer = SteerTowards(car, aim);
    const float topFraction = 0.8f + 0.2f * skill_;
    // Behind a kart it keeps rolling, unless it leaves no way or the swerve round it is still to
    // make: then it may stop.
    const float follow = std::max(blocked_ || swerving_ ? 0.0f : 2.0f, followSpeed_);
    const float wanted = std::min({car.topSpeed() * topFraction, SafeSpeed(car, r), follow});
    const float error = wanted - car.forwardSpeed();
    // Hold the wanted speed on the throttle; more than a little too fast, brake for it.
    if (blocked_ && wanted < 0.5f) {
        c.brake = 1.0f;  // stopped short of karts it cannot pass: stay so
        if (!hemmed_) c.steer = 0.0f;
    } else if (error > -1.0f) {
        c.throttle = std::clamp(wanted / car.topSpeed() + error * 0.6f, 0.0f, 1.0f);
    } else {
        c.brake = std::clamp(-error / 2.0f, 0.0f, 1.0f);
    }
    return c;
}

int AIDriver::ChaseSlot(int* count) const {
    int mine = 0;
    int n = 0;
    const GameObject* target = chaseTarget.get();
    for (const AIDriver* d : gameObject().scene().FindObjectsOfType<AIDriver>()) {
        if (d->drivingType != DrivingType::ChaseTarget || d->chaseTarget.get() != target) continue;
        if (!d->isActiveAndEnabled()) continue;
        if (d == this) mine = n;
        ++n;
    }
    *count = std::max(1, n);
    return mine;
}

bool AIDriver::OtherChaserAttacking(const GameObject& target) const {
    for (const AIDriver* d : gameObject().scene().FindObjectsOfType<AIDriver>())
        if (d != this && d->isActiveAndEnabled() && d->drivingType == DrivingType::ChaseTarget &&
            d->chaseTarget.get() == &target && d->phase_ == ChasePhase::Attack)
            return true;
    return false;
}

bool AIDriver::FewerRamsWaiting(const GameObject& target) const {
    for (const AIDriver* d : gameObject().scene().FindObjectsOfType<AIDriver>())
        if (d != this && d->isActiveAndEnabled() && d->drivingType == DrivingType::ChaseTarget &&
            d->chaseTarget.get() == &target && d->phase_ == ChasePhase::Stage && d->cooldown_ <= 0.0f &&
            d->rams_ < rams_)
            return true;
    return false;
}

glm::vec2 AIDriver::KeepClear(const CarController& car, float radius) const {
    // A push away from every other kart close by, stronger the closer it is; the chased kart is
    // left to the caller.
    const glm::vec2 me = Flat(car.transform().position());
    const GameObject* target = chaseTarget.get();
    glm::vec2 push(0.0f);
    for (const auto& h : rivals_) {
        const CarController* other = h.get();
        if (!other || !other->gameObject().activeInHierarchy() || &other->gameObject() == target) continue;
        const glm::vec2 away = me - Flat(other->transform().position());
        const float d = glm::length(away);
        if (d < 0.01f || d > radius) continue;
        push += away / d * ((radius - d) / radius);
    }
    return push;
}

bool AIDriver::LineClear(const glm::vec3& from, const glm::vec3& to) const {
    // No other kart close to the straight line from here to the target.
    const glm::vec2 a = Flat(from);
    const glm::vec2 b = Flat(to);
    const glm::vec2 ab = b - a;
    const float len2 = std::max(1e-4f, glm::dot(ab, ab));
    const GameObject* target = chaseTarget.get();
    for (const auto& h : rivals_) {
        const CarController* other = h.get();
        if (!other || !other->gameObject().activeInHierarchy() || &other->gameObject() == target) continue;
        const glm::vec2 p = Flat(other->transform().position());
        const float along = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
        if (glm::length(p - (a + ab * along)) < 2.6f) return false;
    }
    return true;
}

bool AIDriver::KartJustAhead(const CarController& car, float reach) const {
    const Transform& t = car.transform();
    const GameObject* target = chaseTarget.get();
    for (const auto& h : rivals_) {
        const CarController* other = h.get();
        if (!other || !other->gameObject().activeInHierarchy() || &other->gameObject() == target) continue;
        const glm::vec3 local = t.InverseTransformPoint(other->transform().position());
        // A negative reach looks behind.
        const float z = reach < 0.0f ? -local.z : local.z;
        if (z > 0.5f && z < std::abs(reach) && std::abs(local.x) < 2.2f) return true;
    }
    return false;
}

AIDriver::Command AIDriver::Chase(CarController& car, GameObject& target, float dt) {
    const Transform& t = car.transform();
    const glm::vec3 me = t.position();
    const glm::vec3 at = target.transform.position();
    const Rigidbody* body = target.GetComponent<Rigidbody>();
    const glm::vec3 velocity = body ? body->velocity() : glm::vec3(0.0f);
    // Judged over a second or two, so a standing kart shoved along by a ram is not taken for one
    // that drives off.
    const float blend = std::min(1.0f, dt / kFleeingWindow);
    targetPace_ += (glm::length(Flat(velocity)) - targetPace_) * blend;
    const bool fleeing = targetPace_ > kFleeingSpeed;
    const float dist = glm::length(Flat(at - me));
    const float v = car.forwardSpeed();
    phaseTime_ += dt;
    cooldown_ -= dt;

    // This chaser's own side of the target, turning with the target.
    int count = 1;
    const int slot = ChaseSlot(&count);
    const glm::vec3 facing = target.transform.forward();
    const float angle =
        std::atan2(facing.x, facing.z) + 2.0f * kPi * static_cast<float>(slot) / count + slotJitter_;
    const glm::vec3 stage = at + stageRadius_ * glm::vec3(std::sin(angle), 0.0f, std::cos(angle));

    auto enter = [&](ChasePhase p) {
        phase_ = p;
        phaseTime_ = 0.0f;
    };
    // Steers for `goal` while keeping clear of the other karts; with `shyOfTarget` it also keeps
    // off the chased kart.
    auto steerFor = [&](const glm::vec3& goal, float clearWeight, bool shyOfTarget) {
        glm::vec2 dir = Flat(goal - me);
        const float len = glm::length(dir);
        dir = len > 0.01f ? dir / len : Flat(t.forward());
        glm::vec2 push = KeepClear(car, kClearRadius) * clearWeight;
        if (shyOfTarget && dist < 5.0f && dist > 0.01f)
            push += Flat(me - at) / dist * ((5.0f - dist) / 5.0f) * 2.0f;
        glm::vec2 want = dir + push;
        if (glm::length(want) < 0.01f) want = dir;
        want = glm::normalize(want);
        return SteerTowards(car, me + glm::vec3(want.x, 0.0f, want.y) * 6.0f);
    };

    Command c;
    switch (phase_) {
        case ChasePhase::Retreat: {
            // Back straight off along the line it came in on, still facing the target.
            const bool farEnough = dist > stageRadius_ * 0.7f;
            if (farEnough || phaseTime_ > kLongestBackOff) {
                enter(ChasePhase::Stage);
                break;
            }
            // Backed into something: drive out forwards instead.
            backBlocked_ = phaseTime_ > 0.4f && std::abs(v) < 0.3f ? backBlocked_ + dt : 0.0f;
            if (backBlocked_ > 0.4f || KartJustAhead(car, -4.0f)) {
                backBlocked_ = 0.0f;
                enter(ChasePhase::Stage);
                break;
            }
            c.throttle = -1.0f;
            c.steer = -SteerTowards(car, at) * 0.5f;
            return c;
        }
        case ChasePhase::Attack: {
            if (dist < kRamDistance) {
                ++rams_;
                cooldown_ = patience_;
                enter(ChasePhase::Retreat);
                c.throttle = -1.0f;
                return c;
            }
            if (phaseTime_ > kGiveUpSeconds) {
                cooldown_ = patience_;
                enter(ChasePhase::Stage);
                break;
            }
            // Aim where the target will be; the abler the driver, the better the lead.
            const float lead = std::clamp(dist / std::max(6.0f, std::abs(v)), 0.0f, 1.2f) * skill_;
            const glm::vec3 aim = at + velocity * lead;
            // Hunting a kart on the move, a chaser has eyes mostly for it.
            c.steer = steerFor(aim, care_ * (fleeing ? 0.35f : 0.8f), false);
            c.throttle = 1.0f;
            // A standing target needs a firm knock, not a shove across the arena.
            if (!fleeing && v > kRamSpeed) c.throttle = 0.0f;
            // Another chaser has come into the way: break off rather than hit it.
            if (!fleeing && phaseTime_ < kGiveUpSeconds * 0.5f &&
                KartJustAhead(car, 3.0f + std::max(0.0f, v) * 0.5f)) {
                cooldown_ = 0.3f;
                enter(ChasePhase::Stage);
                c.throttle = 0.0f;
                c.brake = 1.0f;
            }
            const glm::vec3 local = t.InverseTransformPoint(aim);
            if (dist < 12.0f && std::abs(std::atan2(local.x, local.z)) > 0.9f) c.throttle = 0.6f;
            return c;
        }
        case ChasePhase::Stage:
            break;
    }

    // Kept waiting too long (chasers giving way to each other, or hemmed in), it goes anyway.
    const bool impatient = phaseTime_ > kPatienceLimit;
    // A ram needs a run-up: too close, it first backs away (or, hemmed in, drives clear).
    const bool runUp = fleeing || impatient || dist > stageRadius_ * 0.5f;
    // At a standing target the chasers take turns: the one that has rammed least goes first.
    const bool myTurn = !FewerRamsWaiting(target);
    const bool ready =
        runUp && (cooldown_ <= 0.0f || impatient) &&
        (fleeing || impatient || (myTurn && !OtherChaserAttacking(target) && LineClear(me, at)));
    const float toStage = glm::length(Flat(stage - me));
    if (ready && (fleeing || toStage < kHoldDistance + 1.5f || phaseTime_ > kLongestWait)) {
        enter(ChasePhase::Attack);
        c.steer = SteerTowards(car, at);
        c.throttle = 1.0f;
        return c;
    }
    // Make for its side of the target and wait there, facing it. While another chaser rams a
    // standing target, the rest keep still, out of its way, unless crowding the target.
    if (toStage < kHoldDistance || (!fleeing && dist > 5.0f && OtherChaserAttacking(target))) {
        c.steer = SteerTowards(car, at);
        c.brake = 1.0f;
        return c;
    }
    c.steer = steerFor(stage, care_ * 2.0f, true);
    float wanted = std::clamp(toStage * 0.9f, 2.5f, car.topSpeed() * 0.85f);
    // Give way to a kart just ahead rather than drive into it.
    if (!impatient && KartJustAhead(car, 5.0f + std::max(0.0f, v) * 0.4f)) wanted = 0.0f;
    if (v < wanted)
        c.throttle = std::clamp((wanted - v) * 0.5f + 0.2f, 0.0f, 1.0f);
    else if (v > wanted + 1.0f)
        c.brake = std::clamp((v - wanted) * 0.3f, 0.0f, 1.0f);
    return c;
}

AIDriver::Command AIDriver::Evade(CarController& car, WaypointRoute& r, float dt) {
    Command c = FollowRoute(car, r, dt);
    // Swerve from the karts coming for this one: away from each, the more the nearer.
    const Transform& t = car.transform();
    float swerve = 0.0f;
    for (const auto& h : rivals_) {
        const CarController* other = h.get();
        if (!other || !other->gameObject().activeInHierarchy() || !other->isActiveAndEnabled()) continue;
        const glm::vec3 local = t.InverseTransformPoint(other->transform().position());
        const float d = std::sqrt(local.x * local.x + local.z * local.z);
        if (d > kThreatRadius || d < 0.01f) continue;
        const float weight = (kThreatRadius - d) / kThreatRadius;
        // A kart dead ahead is passed on the side it is not on; one alongside or behind, pulled
        // away from.
        const float side = std::abs(local.x) < 0.3f ? 1.0f : (local.x > 0.0f ? -1.0f : 1.0f);
        swerve += side * weight * (local.z > 0.0f ? 1.2f : 0.6f);
    }
    c.steer = std::clamp(c.steer + swerve, -1.0f, 1.0f);
    return c;
}

bool AIDriver::WallAhead(const CarController& car) const {
    const Transform& t = car.transform();
    const glm::vec3 fwd = t.forward();
    RaycastHit hit;
    const glm::vec3 origin = t.position();
    if (!gameObject().scene().physics().Raycast(origin, fwd, 2.2f, &hit, car.rigidbody())) return false;
    // Only scenery counts: a kart in front is something to pass, not a wall.
    if (!hit.collider || hit.collider->attachedRigidbody()) return false;
    const glm::vec2 n = Flat(hit.normal);
    const glm::vec2 f = glm::normalize(Flat(fwd));
    return glm::dot(n, f) < -0.6f;
}

bool AIDriver::Recover(CarController& car, float desiredSteer, float dt, Command* out) {
    const float vf = car.forwardSpeed();
    if (reverseTime_ > 0.0f) {
        reverseTime_ -= dt;
        reverseElapsed_ += dt;
        reverseStill_ = std::abs(vf) < 0.3f ? reverseStill_ + dt : 0.0f;
        // Backed into something as well: stop backing and try forwards again.
        if (reverseElapsed_ > 0.4f && reverseStill_ > 0.4f) reverseTime_ = 0.0f;
        if (reverseTime_ <= 0.0f) {
            reverseTime_ = 0.0f;
            stuckTime_ = 0.0f;
            *out = Command{0.0f, desiredSteer, 0.0f};
            return true;
        }
        *out = Command{-1.0f, reverseSteer_, 0.0f};
        return true;
    }
    // Standing hemmed in by a kart it has to swerve round counts as stuck, sooner.
    const bool pushing = lastThrottle_ > 0.3f || hemmed_;
    stuckTime_ = pushing && std::abs(vf) < kStuckSpeed ? stuckTime_ + dt : 0.0f;
    const bool nosedIn = pushing && vf < 3.0f && WallAhead(car);
    if (stuckTime_ <= (hemmed_ ? kHemmedSeconds : kStuckSeconds) && !(nosedIn && stuckTime_ > 0.25f))
        return false;

    // Back off with the wheels turned the other way, which swings the nose towards where the
    // driver wants to go.
    ++recoveries_;
    reverseTime_ = kReverseSeconds;
    reverseElapsed_ = 0.0f;
    reverseStill_ = 0.0f;
    stuckTime_ = 0.0f;
    const float side = std::abs(desiredSteer) > 0.05f ? (desiredSteer > 0.0f ? 1.0f : -1.0f) : 1.0f;
    reverseSteer_ = -side;
    *out = Command{-1.0f, reverseSteer_, 0.0f};
    return true;
}

}  // namespace tw
