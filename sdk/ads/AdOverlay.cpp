/*
 * Runs a full-screen ad from the moment its object wakes until it is destroyed. Awake silences the
 * game, Update counts down in unscaled time and EndCountdown reveals the close button and tells
 * the ad. Close then tells the ad again, puts the sound back and destroys the object. The player's
 * skip, the back key and the automatic closes go through these same two steps, and their flags let
 * each take effect once.
 */
#include "sdk/ads/AdOverlay.h"

#include <cmath>

#include "engine/AudioSource.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Widgets.h"
#include "sdk/ads/AdLayer.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {

void AdOverlay::Awake() {
    // The earlier state is kept so that a listener already paused before the ad stays paused after
    // it.
    soundWasPaused_ = tw::AudioListener::pause();
    tw::AudioListener::SetPause(true);
    pausedSound_ = true;
}

void AdOverlay::Update() {
    if (closed_ || !ad) return;
    lifetime_ += tw::Time::unscaledDeltaTime;
    const UnitBehaviour unit = AdNetwork::Settings().For(ad->unitId());
    if (!ended_) {
        remaining -= tw::Time::unscaledDeltaTime;
        if (remaining <= 0.0) EndCountdown();
    }
    if (tw::Text* t = countdownText.get()) {
        // Rounded up: 4.2 s left reads 5.
        const int seconds = static_cast<int>(std::ceil(std::max(0.0, remaining)));
        if (ended_)
            t->text = ad->format() == FullScreenAd::Format::Rewarded ? "Reward earned" : "";
        else
            t->text = (ad->format() == FullScreenAd::Format::Rewarded ? "Reward in " : "Ad closes in ") +
                      std::to_string(seconds) + " s";
    }
    // With showSeconds 5, Early closes at 2.5 s without passing through EndCountdown, so the ad
    // gets NotifyClosed but no NotifyCountdownEnded.
    if (unit.close == UnitBehaviour::Close::Auto && ended_)
        Close();
    else if (unit.close == UnitBehaviour::Close::Early && !ended_ && lifetime_ >= unit.showSeconds * 0.5)
        Close();
}

void AdOverlay::LateUpdate() {
    // Read after every Update of the frame, so the screen beneath has seen the ad still up and
    // left this back key alone (no pause panel or exit prompt opens behind the closing ad).
    const bool back = tw::Input::GetKeyDown(tw::KeyCode::Escape) || tw::Input::GetButtonDown("Cancel");
    if (back && closable()) Close();
}

bool AdOverlay::closable() const {
    const tw::GameObject* b = closeButton.get();
    return !closed_ && b && b->activeInHierarchy();
}

void AdOverlay::EndCountdown() {
    if (ended_) return;
    ended_ = true;
    remaining = 0.0;
    if (tw::GameObject* b = closeButton.get()) b->SetActive(true);
    if (ad) ad->NotifyCountdownEnded();
}

void AdOverlay::Skip() {
    if (!closed_) EndCountdown();
}

void AdOverlay::Close() {
    if (closed_) return;
    // Set before the ad is told, so a call back into Close returns at once.
    closed_ = true;
    AdLayer::NoteOverlayClosed();
    if (ad) ad->NotifyClosed();
    if (pausedSound_) {
        tw::AudioListener::SetPause(soundWasPaused_);
        pausedSound_ = false;
    }
    gameObject().scene().Destroy(&gameObject());
}

void AdOverlay::OnDestroy() {
    // Still set only when the object goes without Close; the sound comes back, but the ad is not
    // notified.
    if (pausedSound_) tw::AudioListener::SetPause(soundWasPaused_);
    pausedSound_ = false;
    closed_ = true;
}

}  // namespace sdk::ads
