#pragma once
#include "engine/Component.h"

// A developer's way out: when the "ResetObject" button goes down (a developer key on the desktop),
// the active scene loads again, running at normal speed with its sound playing.
class ForcedReset : public tw::Component {
  public:
    static constexpr const char* kButton = "ResetObject";
    void Update() override;
};
