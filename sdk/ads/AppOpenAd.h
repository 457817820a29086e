#pragma once
#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {

class AppOpenAd : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<LoadAdError>)>;
    // The callback arrives on the worker thread with the ad, or with no ad and the error.
    static void Load(const std::string& unitId, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback callback);
    void Show();

  private:
    explicit AppOpenAd(std::string unitId) : FullScreenAd(Format::AppOpen, std::move(unitId)) {}
};

}  // namespace sdk::ads
