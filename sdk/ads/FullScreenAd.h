#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// What interstitial, rewarded and app-open ads share: loaded once, shown once as a modal overlay,
// then spent. Show and Destroy are called on the main thread; every event arrives on the
// network's worker thread.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    enum class Format { Interstitial, Rewarded, AppOpen };
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdEvent<> OnAdFullScreenContentOpened;
    AdEvent<> OnAdFullScreenContentClosed;
    AdEvent<> OnAdImpressionRecorded;
    AdEvent<> OnAdClicked;
    AdEvent<AdError> OnAdFullScreenContentFailed;
    AdEvent<AdValue> OnAdPaid;

    // Loaded, not yet shown and not destroyed.
    bool CanShowAd() const;
    // Unsubscribes every handler; the ad can no longer be shown.
    void Destroy();
    bool destroyed() const;

    const std::string& unitId() const { return unitId_; }
    Format format() const { return format_; }
    static const char* FormatName(Format format);

    // Called by the overlay on the main thread.
    void NotifyCountdownEnded();
    void NotifyClicked();
    void NotifyClosed();

  protected:
    FullScreenAd(Format format, std::string unitId);
    // Asks the network for an ad into `ad`; `done` gets whether it filled, on the worker thread.
    static void Fetch(const std::shared_ptr<FullScreenAd>& ad, const AdRequest& request,
                      std::function<void(std::optional<LoadAdError>)> done);
    void BeginShow(std::function<void(Reward)> onReward);

  private:
    enum class State { Loading, Ready, Showing, Spent, Destroyed };
    void Later(std::function<void(FullScreenAd&)> action);

    Format format_;
    std::string unitId_;
    std::atomic<State> state_{State::Loading};
    std::function<void(Reward)> onReward_;  // main thread only
    bool rewardSent_ = false;               // main thread only
};

}  // namespace sdk::ads
