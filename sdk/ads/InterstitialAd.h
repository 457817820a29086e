#pragma once
#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {

class InterstitialAd : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>)>;
    // The callback arrives on the worker thread with the ad, or with no ad and the error.
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback callback);
    void Show();

  private:
    explicit InterstitialAd(std::string unitId) : FullScreenAd(Format::Interstitial, std::move(unitId)) {}
};

}  // namespace sdk::ads
