/*
 * Shows one entry of gamesData at a time, with currentIndex linking the picture to the tap.
 * OnEnable resets it to the first entry and starts the Cycle coroutine, which advances it;
 * OnDisable stops that coroutine through the id in cycle_. ButtonURL opens the link of whichever
 * entry the index names at that moment.
 */
#include "frontend/InHouseAdsButton.h"

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

InHouseAdsButton::InHouseAdsButton() {
    Bind("ButtonURL", &InHouseAdsButton::ButtonURL);
}

void InHouseAdsButton::ShowEntry(int index) {
    if (index < 0 || index >= static_cast<int>(gamesData.size())) return;
    const GamesData& game = gamesData[static_cast<size_t>(index)];
    if (tw::Text* name = GameName.get()) name->text = game.adName;
    if (tw::Image* picture = nonAnimatingImage.get()) picture->sprite = game.adImage;
}

void InHouseAdsButton::OnEnable() {
    currentIndex = 0;
    // A cycle still running would advance the index alongside the new one, so it is stopped first.
    if (cycle_) StopCoroutine(cycle_);
    cycle_ = 0;
    if (gamesData.empty()) return;
    ShowEntry(0);
    if (gamesData.size() > 1) cycle_ = StartCoroutine(Cycle());
    tw::Log::Info("inside enable function");
}

void InHouseAdsButton::Start() {
    if (tw::Image* a = animationImage.get()) startposition = a->anchoredPosition;
    if (tw::Image* b = nonAnimatingImage.get()) finalPosition = b->anchoredPosition;
    if (auto* button = GetComponent<tw::Button>()) {
        adsButton = button->HandleAs<tw::Button>();
        button->AddListener(this, "ButtonURL");
    }
    tw::Log::Info("inside Start function");
}

void InHouseAdsButton::OnDisable() {
    if (cycle_) StopCoroutine(cycle_);
    cycle_ = 0;
}

tw::Routine InHouseAdsButton::Cycle() {
    for (;;) {
        co_await tw::WaitForSecondsRealtime{3.0f};
        const int count = static_cast<int>(gamesData.size());
        // The list may have been emptied during the wait, and the remainder below cannot divide by
        // zero.
        if (count == 0) co_return;
        // Wraps at the end: with 3 games, 0, 1, 2, then 0.
        currentIndex = (currentIndex + 1) % count;
        ShowEntry(currentIndex);
        tw::Log::Info("in-house button: next game");
    }
}

void InHouseAdsButton::ButtonURL() {
    if (currentIndex < 0 || currentIndex >= static_cast<int>(gamesData.size())) return;
    const std::string& link = gamesData[static_cast<size_t>(currentIndex)].adlink;
    if (link.empty()) return;
    tw::Device::OpenURL(link);
}
