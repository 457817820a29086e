#pragma once
#include "engine/Component.h"

// On a panel shown between races: counts its showings in the store ("Valuee") and asks for an
// interstitial on every third, across application starts.
class Setcount : public tw::Component {
  public:
    static constexpr const char* kKey = "Valuee";
    static constexpr int kEvery = 3;

    void OnEnable() override;
};
