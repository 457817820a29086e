/*
 * Carries a banner from request to events. Main-thread calls change its state or queue work, and
 * the worker raises the events after the unit's latency. Queued actions hold only a weak pointer
 * and check the destroyed flag again, so a banner released or destroyed in the meantime stays
 * silent.
 */
#include "sdk/ads/BannerView.h"

#include "sdk/ads/AdLayer.h"
#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

std::shared_ptr<BannerView> BannerView::Create(const std::string& unitId, AdSize size, AdPosition position) {
    std::shared_ptr<BannerView> view(new BannerView(unitId, size, position));
    AdLayer::Track(view);
    return view;
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position) {}

BannerView::~BannerView() = default;

void BannerView::LoadAd(const AdRequest& request) {
    if (destroyed_) return;
    AdNetwork::Record("banner", unitId_, request);
    const UnitBehaviour unit = AdNetwork::Settings().For(unitId_);
    // Drawn at the time of the request, not on delivery, so random numbers are used up in request
    // order whatever the latencies.
    const UnitBehaviour::Result result = AdNetwork::DrawLoadResult(unitId_);
    std::weak_ptr<BannerView> weak = weak_from_this();
    AdNetwork::Deliver(unit.latency, [weak, result] {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        switch (result) {
            case UnitBehaviour::Result::NoFill:
                self->OnBannerAdLoadFailed.Raise(LoadAdError{3, "No fill."});
                break;
            case UnitBehaviour::Result::LoadFailure:
                self->OnBannerAdLoadFailed.Raise(LoadAdError{0, "Internal error."});
                break;
            // ShowFailure lands here with Fill: a banner set to it still loads.
            default:
                self->loaded_ = true;
                self->OnBannerAdLoaded.Raise();
                break;
        }
    });
}

void BannerView::Show() {
    visible_ = true;
}
void BannerView::Hide() {
    visible_ = false;
}
void BannerView::SetPosition(AdPosition position) {
    position_ = position;
}

void BannerView::Destroy() {
    // The exchange lets only the first call go on to clear the handlers.
    if (destroyed_.exchange(true)) return;
    visible_ = false;
    OnBannerAdLoaded.Clear();
    OnBannerAdLoadFailed.Clear();
    OnAdImpressionRecorded.Clear();
    OnAdClicked.Clear();
    OnAdFullScreenContentOpened.Clear();
    OnAdFullScreenContentClosed.Clear();
    OnAdPaid.Clear();
}

void BannerView::NotifyDisplayed() {
    if (impressionSent_ || !OnScreen()) return;
    // Set before the delay, so further calls while the event is queued do not send a second
    // impression.
    impressionSent_ = true;
    std::weak_ptr<BannerView> weak = weak_from_this();
    const double latency = AdNetwork::Settings().For(unitId_).latency;
    AdNetwork::Deliver(latency, [weak] {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        self->OnAdImpressionRecorded.Raise();
        // The value is in micro units: 1200 is 0.0012 USD.
        self->OnAdPaid.Raise(AdValue{"USD", 1200});
    });
}

// Has no once-only flag, unlike the impression: each click on a visible banner queues its own
// event.
void BannerView::NotifyClicked() {
    if (!OnScreen()) return;
    std::weak_ptr<BannerView> weak = weak_from_this();
    AdNetwork::Deliver(AdNetwork::Settings().For(unitId_).latency, [weak] {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        self->OnAdClicked.Raise();
    });
}

}  // namespace sdk::ads
