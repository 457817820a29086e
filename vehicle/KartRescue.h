#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

class AIDriver;
class CarController;
class Widget;

// On a kart next to its CarController: puts a kart that cannot go on back on the road. A kart is
// rescued when it barely moves for stuckSeconds while its driver asks to go, when it stays off the
// drivable area for offRoadSeconds, or when its driver asks (Request). A computer driver backs out
// of trouble on its own first, so its kart is rescued only when it has made no headway for
// computerStuckSeconds. The rescue fades the cover out (if the kart has one), moves the kart to the
// place that placeBack gives (the race: its last passed checkpoint, facing along the route) with
// no speed, and fades back in. Nothing else about the kart changes.
class KartRescue : public Component {
  public:
    struct Pose {
        glm::vec3 position{0.0f};
        float yawDegrees = 0.0f;
    };
    // Where to put the kart back; false when there is nowhere (the kart is left alone).
    std::function<bool(Pose*)> placeBack;
    // Whether a point is on ground a kart may drive on; unset means everywhere.
    std::function<bool(const glm::vec3&)> onDrivable;
    // Full-screen cover whose colour alpha the fade drives (the player's kart only).
    Handle<Widget> fadeCover;

    float stuckSeconds = 2.0f;
    float stuckSpeed = 1.0f;  // m/s: slower than this counts as barely moving
    float offRoadSeconds = 0.75f;
    float computerStuckSeconds = 6.0f;
    float computerHeadway = 4.0f;  // m a computer kart must cover in that time
    float fadeSeconds = 0.3f;      // each way

    // The driver asks to be put back (ignored while one is under way or the kart is not driving).
    void Request();
    bool rescuing() const { return phase_ != Phase::Idle; }
    int rescues() const { return rescues_; }

    KartRescue();
    void Update() override;
    void OnDisable() override;

  private:
    enum class Phase { Idle, FadeOut, FadeIn };
    CarController* Car();
    bool ComputerDriven() const;
    void Begin();
    void PutBack(CarController& car);
    void SetCover(float alpha);

    Handle<CarController> car_;
    // The driver that was switched on when last asked: it usually still is, which answers
    // ComputerDriven without a search.
    mutable Handle<AIDriver> driver_;
    Phase phase_ = Phase::Idle;
    float phaseTime_ = 0.0f;
    float stuckTime_ = 0.0f;
    float offRoadTime_ = 0.0f;
    float headwayTime_ = 0.0f;
    glm::vec3 headwayFrom_{0.0f};
    int rescues_ = 0;
};

}  // namespace tw
