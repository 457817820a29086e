/*
 * Asks the ad controller for an interstitial on enabling, with an alternating counter for the
 * object named PausePanel.
 */
#include "ads/ShowAds.h"

#include "ads/GoogleAdMobController.h"
#include "engine/GameObject.h"

void ShowAds::OnEnable() {
    if (gameObject().name == "PausePanel") {
        // From 0, the first opening only raises the counter to 1; the second sets it back to 0 and
        // asks.
        if (adCounterForPause != 1) {
            ++adCounterForPause;
            return;
        }
        adCounterForPause = 0;
    }
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowInterstitialAd(0);
}
