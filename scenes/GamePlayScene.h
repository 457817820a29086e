#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Scene.h"

class RaceContent;

// Registers the race scene "GamePlay", built from RaceContent::Shared() (or the given content),
// and a placeholder "MainMenu" when no menu scene is registered, so that Next and Home have
// somewhere to go.
void RegisterGamePlayScene();
void RegisterGamePlayScene(std::shared_ptr<RaceContent> content);

// Everything the race scene holds: tracks by country, eight player karts in garage order, the
// computer karts, the race screen with its panels, the cameras and the race controller.
void BuildGamePlayScene(tw::Scene& scene, const std::shared_ptr<RaceContent>& content);

// Whether p lies within reach of a closed polyline in the ground plane (its nearest point no
// farther). A kart stays near where it was, so the segments are tried from the one that was near
// enough last time (`hint`), outwards both ways; one far from everything still tries them all.
// `distance` (when given) gets how far p is from the segment that answered.
bool WithinReachOfLoop(const std::vector<glm::vec2>& loop, glm::vec2 p, float reach, size_t* hint,
                       float* distance = nullptr);

// The on-road check of one kart (the rescue's): WithinReachOfLoop from the segment it was near
// last. A point's distance from a segment changes by no more than the point moves, so while the
// kart stays within the room its last full check left (less a margin far wider than the rounding
// of either sum) that segment is near still, and the answer, and the segment remembered, are the
// ones the full check would give.
class RoadCheck {
  public:
    bool Within(const std::vector<glm::vec2>& loop, glm::vec2 p, float reach);
    size_t segment() const { return hint_; }

  private:
    static constexpr float kMargin = 0.05f;  // metres
    size_t hint_ = 0;
    glm::vec2 anchor_{0.0f};
    float room2_ = 0.0f;
};
