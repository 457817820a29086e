/*
 * Loads and shows a rewarded ad through FullScreenAd; plain new is used because the private
 * constructor is out of make_shared's reach.
 */
#include "sdk/ads/RewardedAd.h"

namespace sdk::ads {

void RewardedAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback callback) {
    std::shared_ptr<RewardedAd> ad(new RewardedAd(unitId));
    Fetch(ad, request, [ad, callback = std::move(callback)](std::optional<LoadAdError> error) {
        if (callback) callback(error ? nullptr : ad, error);
    });
}

void RewardedAd::Show(std::function<void(Reward)> onUserEarnedReward) {
    BeginShow(std::move(onUserEarnedReward));
}

}  // namespace sdk::ads
