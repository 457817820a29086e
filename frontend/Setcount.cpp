#include "frontend/Setcount.h"

#include "ads/GoogleAdMobController.h"
#include "engine/PlayerPrefs.h"

void Setcount::OnEnable() {
    // Counted wide, so a damaged store value at the integer limit cannot overflow.
    const long long count = static_cast<long long>(tw::PlayerPrefs::GetInt(kKey, 0)) + 1;
    if (count >= kEvery) {
        if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowInterstitialAd(0);
        tw::PlayerPrefs::SetInt(kKey, 0);
    } else {
        tw::PlayerPrefs::SetInt(kKey, static_cast<int>(count));
    }
}
