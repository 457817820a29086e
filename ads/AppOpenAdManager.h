#pragma once
#include "engine/Component.h"

// Shows an app-open ad when the game comes back to the foreground. Until the ad network is wired
// in it only keeps its single surviving instance: it loads and shows nothing.
class AppOpenAdManager : public tw::Component {
  public:
    static tw::SharedHandle<AppOpenAdManager> instance;

    void Awake() override;
    static void Reset();
};
