#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// A banner in a corner of the screen. Made, loaded, shown, hidden and destroyed on the main
// thread; its events arrive on the network's worker thread.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    static std::shared_ptr<BannerView> Create(const std::string& unitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    AdEvent<> OnBannerAdLoaded;
    AdEvent<LoadAdError> OnBannerAdLoadFailed;
    AdEvent<> OnAdImpressionRecorded;
    AdEvent<> OnAdClicked;
    AdEvent<> OnAdFullScreenContentOpened;
    AdEvent<> OnAdFullScreenContentClosed;
    AdEvent<AdValue> OnAdPaid;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void SetPosition(AdPosition position);
    void Destroy();

    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool visible() const { return visible_; }
    bool loaded() const { return loaded_; }
    bool destroyed() const { return destroyed_; }
    // What the player sees: a loaded, shown, live banner.
    bool OnScreen() const { return visible_ && loaded_ && !destroyed_; }

    // Called by the drawing layer (main thread).
    void NotifyDisplayed();
    void NotifyClicked();

  private:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    bool visible_ = true;  // a new banner shows as soon as it has an ad
    std::atomic<bool> loaded_{false};
    std::atomic<bool> destroyed_{false};
    bool impressionSent_ = false;
};

}  // namespace sdk::ads
