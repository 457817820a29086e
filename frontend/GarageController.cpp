/*
 * Runs the garage around one shared index, kartSelectionCounter. Entry picks the stored kart, the
 * arrows step the index, and both go through ShowKart, which swaps the models and refreshes the
 * menu's copy, the price, name, buttons and arrows. Buying and video rewards meet in Unlock, which
 * writes the store before it changes any control. A reward takes its kart from pendingRewardKart_,
 * because another may be on show by then. The constructor binds the handler names that buttons and
 * Invoke use.
 */
#include "frontend/GarageController.h"

#include <algorithm>

#include "ads/GoogleAdMobController.h"
#include "analytics/AnalyticsEvents.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "frontend/GarageKartShow.h"
#include "frontend/MainmenuHandler.h"
#include "race/PlayerData.h"

namespace {

void Show(const tw::Handle<tw::GameObject>& o, bool on) {
    if (tw::GameObject* g = o.get()) g->SetActive(on);
}

// The owned kart indices below `count` after `extra` is added: the statistic counts karts
// unlocked beyond the first, so it is kept under this less one.
int OwnedKarts(int count, int extra) {
    int owned = 0;
    // The || counts extra once, even if it is owned already.
    for (int i = 0; i < count; ++i)
        if (i == extra || PlayerData::IsKartOwned(i)) ++owned;
    return owned;
}

}  // namespace

GarageController::GarageController() {
    Bind("GarageSelectionHandler", &GarageController::GarageSelectionHandler);
    Bind("NextKartButton", &GarageController::NextKartButton);
    Bind("PreviousKartButton", &GarageController::PreviousKartButton);
    Bind("BuyButton", &GarageController::BuyButton);
    Bind("UnlockKartReWardedVideoButton", &GarageController::UnlockKartReWardedVideoButton);
    Bind("UnlockKartVideoReward", &GarageController::UnlockKartVideoReward);
    Bind("UnlockKartWithRewardedAd", &GarageController::UnlockKartWithRewardedAd);
    Bind("NoCoinsPopUp", &GarageController::NoCoinsPopUp);
    Bind("DeactivateAllKarts", &GarageController::DeactivateAllKarts);
    Bind("OnKartTweenComplete", &GarageController::OnKartTweenComplete);
    Bind("SelectKartButton", &GarageController::SelectKartButton);
}

// Only karts with both a model and properties count: 5 models and 4 property entries give 4.
int GarageController::KartCount() const {
    return static_cast<int>(std::min(allVehicles.size(), allKartsProperties.size()));
}

void GarageController::GarageSelectionHandler() {
    DeactivateAllKarts();
    const int count = KartCount();
    if (count == 0) {
        tw::Log::Error("garage: there are no karts to show");
        return;
    }
    int k = PlayerData::SafeIndex(PlayerData::KartSelected(), count, PrefKeys::KartSelected);
    if (!PlayerData::IsKartOwned(k)) {
        tw::Log::Error("garage: the stored kart " + std::to_string(k) + " is not owned; showing kart 0");
        // This changes only what is shown; ConfirmKart is what stores a new choice.
        k = 0;
    }
    // DeactivateAllKarts has put the set away, so this must come after it.
    if (tw::GameObject* set = garageSet.get()) set->SetActive(true);
    ShowKart(k);
}

void GarageController::ShowKart(int index) {
    // Hides the old model while the counter still names it; SetActiveKart ignores an index out of
    // range.
    SetActiveKart(kartSelectionCounter, false);
    kartSelectionCounter = index;
    SetActiveKart(index, true);
    if (MainmenuHandler* m = menu.get()) m->kartSelectionCounter = index;
    SetPriceAndName(index);
    SetControls(index);
    SetArrows();
}

void GarageController::NextKartButton() {
    // Two fingers on the arrow, or a key held with it, can call this past the end; the arrow's
    // look alone is no bound.
    if (kartSelectionCounter + 1 >= KartCount()) return;
    ShowKart(kartSelectionCounter + 1);
}

void GarageController::PreviousKartButton() {
    if (kartSelectionCounter <= 0 || KartCount() == 0) return;
    // A counter past the end lands on the last kart: 9 with 4 karts gives min(8, 3), so 3.
    ShowKart(std::min(kartSelectionCounter - 1, KartCount() - 1));
}

void GarageController::SetArrows() {
    // With no karts this is -1 and, at counter 0, both arrows are off.
    const int last = KartCount() - 1;
    if (tw::Button* next = nextButton.get()) next->interactable = kartSelectionCounter < last;
    if (tw::Button* prev = prevButton.get()) prev->interactable = kartSelectionCounter > 0;
}

void GarageController::SetPriceAndName(int index) {
    if (index < 0 || index >= KartCount()) return;
    const KartProperties& kart = allKartsProperties[static_cast<size_t>(index)];
    if (tw::Text* price = buyButtonPriceText.get()) price->text = std::to_string(kart.price);
    if (tw::Text* name = kartNameText.get()) name->text = kart.kartName;
}

void GarageController::SetControls(int index) {
    const bool owned = PlayerData::IsKartOwned(index);
    Show(selectButton, owned);
    Show(lockButtonKartSelection, !owned);
    Show(buyButton, !owned);
    Show(unlockKartVideoADButton, !owned);
}

// Shared by buying and the video reward; returns false, with the controls untouched, when the
// store refuses the writes. Callers check the index and ownership first.
bool GarageController::Unlock(int index, int price, const char* how) {
    const int count = KartCount();
    const int owned = OwnedKarts(count, index);
    // One more than stored, but not above the owned karts less the first. With three owned after
    // this unlock the cap is 2, so a stored 1 gives 2 and a damaged 7 also gives 2.
    const int counter =
        std::clamp(tw::PlayerPrefs::GetInt(PrefKeys::KartsUnlocked, 0) + 1, 0, std::max(0, owned - 1));
    // Coins, kart list and counter go in one SetAll call; separate writes could fail halfway and
    // take coins without giving the kart.
    std::vector<tw::PrefWrite> writes;
    if (price != 0) writes.push_back({PrefKeys::TotalScore, PlayerData::TotalScore() - price});
    // The list is text, an index and a comma for each unlock: "1," becomes "1,3," for kart 3.
    writes.push_back({PrefKeys::KartUnlocked, PlayerData::KartUnlocked() + std::to_string(index) + ","});
    writes.push_back({PrefKeys::KartsUnlocked, counter});
    if (!tw::PlayerPrefs::SetAll(writes)) {
        tw::Log::Error(std::string("garage: kart ") + std::to_string(index) + " was not " + how +
                       "; nothing was changed");
        return false;
    }
    tw::Log::Info(std::string("garage: kart ") + std::to_string(index) + " " + how);
    // A reward can land on a kart no longer on show; its buttons are set when ShowKart next
    // reaches it.
    if (index == kartSelectionCounter) SetControls(index);
    return true;
}

void GarageController::BuyButton() {
    const int i = kartSelectionCounter;
    if (i < 0 || i >= KartCount()) return;
    // A second press, or a press that reaches an owned kart, buys nothing.
    if (PlayerData::IsKartOwned(i)) return;
    // A negative price counts as 0, so buying cannot add coins.
    const int price = std::max(0, allKartsProperties[static_cast<size_t>(i)].price);
    if (PlayerData::TotalScore() < price) {
        Show(nocoinss, true);
        // Drops the hide left by an earlier press. Pressing at 0 and 1.5 seconds keeps the notice
        // up until 3.5, not 2.
        CancelInvoke("NoCoinsPopUp");
        Invoke("NoCoinsPopUp", 2.0f);
        return;
    }
    if (!Unlock(i, price, "bought")) return;
    coinsChanged.Fire();
    AnalyticsEvents::LogEvent("Kart Unlocked" + std::to_string(i));
}

void GarageController::UnlockKartReWardedVideoButton() {
    UnlockKartVideoReward();
}

void GarageController::UnlockKartVideoReward() {
    const int i = kartSelectionCounter;
    if (i < 0 || i >= KartCount() || PlayerData::IsKartOwned(i)) return;
    GoogleAdMobController* ads = GoogleAdMobController::Instance.get();
    if (!ads) {
        tw::Log::Error("garage: no ad controller; the kart stays locked");
        return;
    }
    // The reward may come after the player has stepped to another kart: it is for this one.
    pendingRewardKart_ = i;
    ads->Option = 4;
    ads->ShowRewardedVideoAd();
}

void GarageController::UnlockKartWithRewardedAd() {
    const int i = pendingRewardKart_;
    // Cleared before any check, so a second payout without a new request ends in the error below.
    pendingRewardKart_ = -1;
    if (i < 0 || i >= KartCount()) {
        tw::Log::Error("garage: a kart reward arrived but no kart unlock was asked for");
        return;
    }
    if (PlayerData::IsKartOwned(i)) return;  // granted already
    Unlock(i, 0, "unlocked by video");
}

void GarageController::NoCoinsPopUp() {
    Show(nocoinss, false);
}

void GarageController::SetActiveKart(int kartNum, bool isActive) {
    if (kartNum < 0 || kartNum >= static_cast<int>(allVehicles.size())) return;
    tw::GameObject* kart = allVehicles[static_cast<size_t>(kartNum)].get();
    if (!kart) return;
    if (isActive) {
        if (auto* show = kart->GetComponent<GarageKartShow>()) {
            // Set before SetActive, since enabling the model starts its slide from these values.
            // Without a display point the earlier ones stay.
            if (tw::GameObject* point = vehicleGarragePosition.get()) {
                show->to = point->transform.position();
                show->from = show->to + slideFrom;
            }
            show->seconds = slideSeconds;
        }
        // A model that is already active gets no OnEnable from SetActive(true), so its slide is
        // restarted by hand.
        if (kart->activeSelf()) {
            if (auto* show = kart->GetComponent<GarageKartShow>()) show->SlideIn();
        }
    }
    kart->SetActive(isActive);
}

void GarageController::DeactivateAllKarts() {
    for (auto& kart : allVehicles)
        if (tw::GameObject* k = kart.get()) k->SetActive(false);
    if (tw::GameObject* set = garageSet.get()) set->SetActive(false);
}

void GarageController::OnKartTweenComplete() {
    if (kartSelectionCounter < 0 || kartSelectionCounter >= static_cast<int>(allVehicles.size())) return;
    tw::GameObject* kart = allVehicles[static_cast<size_t>(kartSelectionCounter)].get();
    tw::GameObject* point = vehicleGarragePosition.get();
    if (kart && point) kart->transform.SetPosition(point->transform.position());
}

bool GarageController::ConfirmKart() {
    const int i = kartSelectionCounter;
    if (i < 0 || i >= KartCount() || !PlayerData::IsKartOwned(i)) {
        tw::Log::Info("garage: kart " + std::to_string(i) + " is not owned; it cannot race");
        return false;
    }
    PlayerData::SetKartSelected(i);
    return true;
}

void GarageController::SelectKartButton() {
    // Fires after the choice is stored, so the listener can already read it.
    if (ConfirmKart()) kartConfirmed.Fire();
}
