#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

class Widget;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };
// Eased progress for t in [0, 1] (OutBack overshoots a little before settling at 1).
float EaseValue(Ease ease, float t);

struct TweenOptions {
    Ease ease = Ease::Linear;
    bool realTime = false;  // true: keeps going while the game is paused (time scale 0)
    float delay = 0.0f;     // seconds (of the same clock) before it begins
    std::function<void()> onComplete = {};
};

using TweenId = int;

// Moves, scales or fades something over time. A tween lives on the object it changes: it stops
// with that object (destroyed or inactive objects do not move) and is cancelled by id.
//     Tween::Move(banner->gameObject(), {0, 2, 0}, 0.4f, {.ease = Ease::OutBack});
//     Tween::MoveWidget(*panel, {0, -120}, 0.3f, {.realTime = true, .onComplete = [&] { ... }});
class Tween {
  public:
    // Local position / local scale of an object.
    static TweenId Move(GameObject& object, glm::vec3 to, float seconds, TweenOptions options = {});
    static TweenId Scale(GameObject& object, glm::vec3 to, float seconds, TweenOptions options = {});
    // A widget's anchored position and the alpha of its colour.
    static TweenId MoveWidget(Widget& widget, glm::vec2 to, float seconds, TweenOptions options = {});
    static TweenId Fade(Widget& widget, float alpha, float seconds, TweenOptions options = {});
    // Any value: apply(v) is called each frame with v going from `from` to `to`.
    static TweenId Value(GameObject& host, float from, float to, float seconds,
                         std::function<void(float)> apply, TweenOptions options = {});

    // Stops a tween where it is (its completion callback does not run). False if it had ended.
    static bool Cancel(TweenId id);
    static void CancelAll(GameObject& object);
    static bool IsRunning(TweenId id);
};

// The per-object runner behind Tween (added on first use).
class TweenRunner : public Component {
  public:
    void Update() override;
    void OnDestroy() override;

  private:
    friend class Tween;
    struct Running {
        TweenId id;
        float seconds;
        float elapsed;
        TweenOptions options;
        std::function<void()> begin;  // captures the start value when the tween begins
        std::function<void(float)> apply;
        bool begun;
    };
    TweenId Add(float seconds, TweenOptions options, std::function<void()> begin,
                std::function<void(float)> apply);
    bool Remove(TweenId id);
    bool Has(TweenId id) const;
    std::vector<Running> running_;
};

}  // namespace tw
