#pragma once
#include "engine/Component.h"

namespace tw {
class Collider;
}

// One checkpoint volume across the road. Numbers run 1..N in driving order; N is the lap line.
class CheckPointChecker : public tw::Component {
  public:
    int checkPointNumber = 0;  // given by the track's LevelManager when it starts

    void OnTriggerEnter(tw::Collider& other) override;
};
