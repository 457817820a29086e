#pragma once
#include <vector>

#include "engine/Component.h"

namespace tw {
class MeshRenderer;
}

// A column of smoke: its puffs rise, swell and fade, one after another, for as long as it is on.
class SmokeCloud : public tw::Component {
  public:
    std::vector<tw::Handle<tw::MeshRenderer>> puffs;
    float riseMetres = 7.0f;
    float cycleSeconds = 2.4f;
    float opacity = 0.6f;

    void OnEnable() override { age_ = 0.0f; }
    void Update() override;

  private:
    float age_ = 0.0f;
};
