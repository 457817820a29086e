#pragma once
#include <vector>

#include "engine/Component.h"

// The finish-line celebration: smoke and graffiti switched on in pairs.
class FinishPointEffects : public tw::Component {
  public:
    std::vector<tw::Handle<tw::GameObject>> smokeEffects;
    std::vector<tw::Handle<tw::GameObject>> graffeti;

    FinishPointEffects();
    tw::Routine Effects();
    void SetPlayerFinishlineEffects();
};
