/*
 * Loads an interstitial through Fetch, passing the callback the ad or null with the error, and
 * shows it without a reward callback.
 */
#include "sdk/ads/InterstitialAd.h"

namespace sdk::ads {

void InterstitialAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback callback) {
    std::shared_ptr<InterstitialAd> ad(new InterstitialAd(unitId));
    Fetch(ad, request, [ad, callback = std::move(callback)](std::optional<LoadAdError> error) {
        if (callback) callback(error ? nullptr : ad, error);
    });
}

void InterstitialAd::Show() {
    BeginShow(nullptr);
}

}  // namespace sdk::ads
