/*
 * Runs the life of a full-screen ad as one atomic state: Loading, Ready, Showing, Spent, with
 * Destroyed reachable from each. Fetch makes the ad Ready on the worker thread, BeginShow claims
 * it and opens the overlay, and the overlay's Notify calls drive the reward, click and close.
 * Events leave through Later, which drops them when the ad is gone or destroyed by delivery time.
 */
#include "sdk/ads/FullScreenAd.h"

#include "sdk/ads/AdLayer.h"
#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

FullScreenAd::FullScreenAd(Format format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {}
FullScreenAd::~FullScreenAd() = default;

const char* FullScreenAd::FormatName(Format format) {
    switch (format) {
        case Format::Interstitial:
            return "interstitial";
        case Format::Rewarded:
            return "rewarded";
        case Format::AppOpen:
            return "app-open";
    }
    return "full-screen";
}

bool FullScreenAd::CanShowAd() const {
    return state_ == State::Ready;
}
bool FullScreenAd::destroyed() const {
    return state_ == State::Destroyed;
}

// The state is set before the handlers are cleared, so an action queued by Later that has not yet
// passed its check is skipped.
void FullScreenAd::Destroy() {
    state_ = State::Destroyed;
    OnAdFullScreenContentOpened.Clear();
    OnAdFullScreenContentClosed.Clear();
    OnAdImpressionRecorded.Clear();
    OnAdClicked.Clear();
    OnAdFullScreenContentFailed.Clear();
    OnAdPaid.Clear();
    onReward_ = nullptr;
}

// Holds the ad weakly, so a queued event does not keep it alive. The ad must be owned by a
// shared_ptr, or the lock fails and the action is lost.
void FullScreenAd::Later(std::function<void(FullScreenAd&)> action) {
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    AdNetwork::Deliver(AdNetwork::Settings().For(unitId_).latency, [weak, action = std::move(action)] {
        if (auto self = weak.lock(); self && !self->destroyed()) action(*self);
    });
}

// The result is drawn at the call, so overlapping loads take their results in request order. The
// strong capture keeps the ad alive until done runs.
void FullScreenAd::Fetch(const std::shared_ptr<FullScreenAd>& ad, const AdRequest& request,
                         std::function<void(std::optional<LoadAdError>)> done) {
    AdNetwork::Record(FormatName(ad->format_), ad->unitId_, request);
    const UnitBehaviour::Result result = AdNetwork::DrawLoadResult(ad->unitId_);
    const double latency = AdNetwork::Settings().For(ad->unitId_).latency;
    AdNetwork::Deliver(latency, [ad, result, done = std::move(done)] {
        if (result == UnitBehaviour::Result::NoFill) return done(LoadAdError{3, "No fill."});
        if (result == UnitBehaviour::Result::LoadFailure) return done(LoadAdError{0, "Internal error."});
        State expected = State::Loading;
        // Only a Loading ad becomes Ready; a state set meanwhile, such as Destroyed, is not
        // overwritten.
        ad->state_.compare_exchange_strong(expected, State::Ready);
        done(std::nullopt);
    });
}

void FullScreenAd::BeginShow(std::function<void(Reward)> onReward) {
    State expected = State::Ready;
    // The exchange lets one show through; on failure it leaves the actual state in expected, which
    // picks the message below.
    if (!state_.compare_exchange_strong(expected, State::Showing)) {
        const char* why = expected == State::Destroyed ? "The ad has been destroyed."
                          : expected == State::Loading ? "The ad is not loaded yet."
                                                       : "The ad has already been shown.";
        if (expected != State::Destroyed)
            Later([why](FullScreenAd& ad) { ad.OnAdFullScreenContentFailed.Raise(AdError{1, why}); });
        return;
    }
    AdNetwork::Record(std::string(FormatName(format_)) + "-show", unitId_);
    if (AdNetwork::Settings().For(unitId_).result == UnitBehaviour::Result::ShowFailure) {
        state_ = State::Spent;
        Later([](FullScreenAd& ad) {
            ad.OnAdFullScreenContentFailed.Raise(AdError{2, "The ad could not be shown."});
        });
        return;
    }
    // The reward must be in place before the overlay opens, as NotifyCountdownEnded gives nothing
    // without it.
    onReward_ = std::move(onReward);
    rewardSent_ = false;
    AdLayer::OpenOverlay(shared_from_this());
    Later([](FullScreenAd& ad) {
        ad.OnAdFullScreenContentOpened.Raise();
        ad.OnAdImpressionRecorded.Raise();
        ad.OnAdPaid.Raise(AdValue{"USD", 25000});
    });
}

void FullScreenAd::NotifyCountdownEnded() {
    if (format_ != Format::Rewarded || rewardSent_ || state_ != State::Showing || !onReward_) return;
    rewardSent_ = true;
    const int rewards = AdNetwork::Settings().For(unitId_).rewards;
    // A copy is queued because NotifyClosed may clear the member before the worker runs. With
    // rewards at 2 the callback runs twice, at 0 not at all.
    auto onReward = onReward_;
    for (int i = 0; i < rewards; ++i) Later([onReward](FullScreenAd&) { onReward(Reward{}); });
}

void FullScreenAd::NotifyClicked() {
    if (state_ == State::Showing) Later([](FullScreenAd& ad) { ad.OnAdClicked.Raise(); });
}

// Only the first close of a showing ad counts; a repeat, or a close after Destroy, raises nothing.
void FullScreenAd::NotifyClosed() {
    State expected = State::Showing;
    if (!state_.compare_exchange_strong(expected, State::Spent)) return;
    onReward_ = nullptr;
    Later([](FullScreenAd& ad) { ad.OnAdFullScreenContentClosed.Raise(); });
}

}  // namespace sdk::ads
