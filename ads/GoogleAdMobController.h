#pragma once
#include "engine/Component.h"

// The ad controller, reduced to the calls the race makes. It survives scene loads and is
// reached only through `Instance`. No ad network is behind it yet: the rewarded video is never
// ready, so no reward arrives.
class GoogleAdMobController : public tw::Component {
public:
    static tw::SharedHandle<GoogleAdMobController> Instance;

    int Option = 0;  // reward code to grant when a rewarded video pays out
    bool isbannerVisible = false;

    void Awake() override;

    void ShowAdmobBanner();
    void ShowRewardedVideoAd();

    static void Reset();
};
