#pragma once
#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {

class RewardedAd : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<LoadAdError>)>;
    // The callback arrives on the worker thread with the ad, or with no ad and the error.
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback callback);
    // The reward arrives on the worker thread once the player has watched to the end.
    void Show(std::function<void(Reward)> onUserEarnedReward);

  private:
    explicit RewardedAd(std::string unitId) : FullScreenAd(Format::Rewarded, std::move(unitId)) {}
};

}  // namespace sdk::ads
