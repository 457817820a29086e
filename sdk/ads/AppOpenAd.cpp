/*
 * Creates an app-open ad, sends it through the shared fetch, and gives the callback either the ad
 * or null with the error.
 */
#include "sdk/ads/AppOpenAd.h"

namespace sdk::ads {

void AppOpenAd::Load(const std::string& unitId, ScreenOrientation, const AdRequest& request,
                     LoadCallback callback) {
    std::shared_ptr<AppOpenAd> ad(new AppOpenAd(unitId));
    // The capture keeps the ad alive until the fetch answers.
    Fetch(ad, request, [ad, callback = std::move(callback)](std::optional<LoadAdError> error) {
        if (callback) callback(error ? nullptr : ad, error);
    });
}

void AppOpenAd::Show() {
    BeginShow(nullptr);
}

}  // namespace sdk::ads
