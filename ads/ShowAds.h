#pragma once
#include "engine/Component.h"

// On a panel that asks for an interstitial when it opens. Only panels shown while the race is
// paused or over, and menu screens, carry it, so no interstitial ever covers live play. The pause
// panel asks on every second opening.
class ShowAds : public tw::Component {
  public:
    int adCounterForPause = 0;
    void OnEnable() override;
};
