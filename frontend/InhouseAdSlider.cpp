/*
 * Cycles through the games in inhouseads with two pictures. UpdateAdPosition gives the next game
 * to one, queues a slide for it and a fade for the other, then schedules the next step. Update
 * plays the queued moves_ and fades_ on unscaled time, so a time scale of 0 does not stop them,
 * and a finished fade sends its picture back to the start position for its next turn. adurl
 * follows the game shown, for OpenGameLink.
 */
#include "frontend/InhouseAdSlider.h"

#include <algorithm>

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

InhouseAdSlider::InhouseAdSlider() {
    Bind("UpdateAdPosition", &InhouseAdSlider::UpdateAdPosition);
    Bind("OpenGameLink", &InhouseAdSlider::OpenGameLink);
    Bind("SetFirstImageToStart", &InhouseAdSlider::SetFirstImageToStart);
    Bind("SetSecondImageToStart", &InhouseAdSlider::SetSecondImageToStart);
}

void InhouseAdSlider::Start() {
    started_ = true;
    UpdateAdPosition();
}

void InhouseAdSlider::OnEnable() {
    // Coming back after being switched off picks the cycle up again; the first start runs it.
    if (started_) ScheduleNext();
}

void InhouseAdSlider::OnDisable() {
    CancelInvoke("UpdateAdPosition");
}

void InhouseAdSlider::ScheduleNext() {
    // One step pending at a time, however often the banner is switched off and on.
    CancelInvoke("UpdateAdPosition");
    // A single game has nothing to follow it, so no further step is scheduled.
    if (inhouseads.size() > 1) Invoke("UpdateAdPosition", adstaytime);
}

void InhouseAdSlider::UpdateAdPosition() {
    if (inhouseads.empty()) return;
    const int count = static_cast<int>(inhouseads.size());
    if (currentAdNo < 0 || currentAdNo >= count) currentAdNo = 0;
    const AdsList& ad = inhouseads[static_cast<size_t>(currentAdNo)];
    // The two pictures take turns whatever the number of games, so every step slides.
    const bool second = secondNext_;
    secondNext_ = !secondNext_;
    tw::Image* incoming = (second ? secondImage : firstImage).get();
    const tw::Handle<tw::Image> outgoing = second ? firstImage : secondImage;
    if (incoming) {
        incoming->gameObject().SetActive(true);
        // A finished fade leaves the picture's alpha at 0, so it is made opaque again.
        incoming->color.a = 1.0f;
        incoming->sprite = ad.adImage;
        const auto same = [&](const auto& t) { return t.image.get() == incoming; };
        // Old animations of this picture go first: a leftover fade would make it vanish and jump
        // back to the start while it is shown.
        std::erase_if(moves_, same);
        std::erase_if(fades_, same);
        moves_.push_back({incoming->HandleAs<tw::Image>(), incoming->anchoredPosition, adDisplayedPosition,
                          moveSpeed, 0.0f});
    }
    if (tw::Image* out = outgoing.get(); out && count > 1) {
        std::erase_if(moves_, [&](const Move& m) { return m.image.get() == out; });
        std::erase_if(fades_, [&](const Fade& f) { return f.image.get() == out; });
        // Fades from the present alpha, so a half-faded picture does not flash. The last value
        // tells which picture this is: when the second comes in, the first is going out.
        fades_.push_back({outgoing, out->color.a, 2.0f, 0.0f, second});
    }
    adurl = ad.adlink;
    if (tw::Text* name = adNameText.get()) name->text = ad.adName;
    if (tw::Image* icon = CurrentIcon.get()) icon->sprite = ad.IconImg;
    shown_ = currentAdNo;
    // From here the index names the next game, not the one shown: with 3 games, 2 is followed by
    // 0.
    currentAdNo = (currentAdNo + 1) % count;
    ScheduleNext();
}

void InhouseAdSlider::Update() {
    const float dt = tw::Time::unscaledDeltaTime;
    for (auto it = moves_.begin(); it != moves_.end();) {
        it->elapsed += dt;
        const float t = it->seconds > 0.0f ? std::clamp(it->elapsed / it->seconds, 0.0f, 1.0f) : 1.0f;
        if (tw::Image* image = it->image.get()) image->anchoredPosition = it->from + (it->to - it->from) * t;
        it = t >= 1.0f ? moves_.erase(it) : it + 1;
    }
    for (size_t i = 0; i < fades_.size();) {
        Fade& f = fades_[i];
        f.elapsed += dt;
        const float t = f.seconds > 0.0f ? std::clamp(f.elapsed / f.seconds, 0.0f, 1.0f) : 1.0f;
        if (tw::Image* image = f.image.get()) image->color.a = f.from * (1.0f - t);
        if (t < 1.0f) {
            ++i;
            continue;
        }
        // Copied because erase ends the use of the reference f; i stays put, as the next fade
        // moves into this slot.
        const bool first = f.first;
        fades_.erase(fades_.begin() + static_cast<long>(i));
        first ? SetFirstImageToStart() : SetSecondImageToStart();
    }
}

void InhouseAdSlider::SetFirstImageToStart() {
    if (tw::Image* image = firstImage.get()) image->anchoredPosition = adStartPosition;
}

void InhouseAdSlider::SetSecondImageToStart() {
    if (tw::Image* image = secondImage.get()) image->anchoredPosition = adStartPosition;
}

void InhouseAdSlider::OpenGameLink() {
    if (adurl.empty()) return;
    tw::Device::OpenURL(adurl);
}
