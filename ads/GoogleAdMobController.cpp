#include "ads/GoogleAdMobController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ResetRegistry.h"

tw::SharedHandle<GoogleAdMobController> GoogleAdMobController::Instance;

void GoogleAdMobController::Awake() {
    if (Instance) return;
    Instance = tw::SharedHandle<GoogleAdMobController>(SharedAs<GoogleAdMobController>());
    gameObject().MarkDontDestroyOnLoad();
}

void GoogleAdMobController::ShowAdmobBanner() { isbannerVisible = true; }

void GoogleAdMobController::ShowRewardedVideoAd() { tw::Log::Info("Rewarded ad is not ready yet."); }

void GoogleAdMobController::Reset() { Instance.reset(); }

TW_REGISTER_RESET(GoogleAdMobController::Reset);
