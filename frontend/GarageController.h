#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"
#include "race/LevelData.h"

class MainmenuHandler;

// The garage screen of the main menu: one kart model on the display point at a time, arrows to
// step through the karts, buying with coins, unlocking by rewarded video and choosing the kart to
// race. The menu calls GarageSelectionHandler on the way in and ConfirmKart on the way forward;
// the screen's buttons call the handlers below by name.
class GarageController : public tw::Component {
  public:
    int kartSelectionCounter = 0;                         // the kart on show
    std::vector<tw::Handle<tw::GameObject>> allVehicles;  // one model per kart, in kart order
    std::vector<KartProperties> allKartsProperties;       // same order
    tw::Handle<tw::GameObject> vehicleGarragePosition;    // the display point
    tw::Handle<tw::GameObject> selectButton;              // shown for an owned kart
    tw::Handle<tw::GameObject> buyButton;                 // the rest for one not owned
    tw::Handle<tw::GameObject> lockButtonKartSelection;
    tw::Handle<tw::GameObject> unlockKartVideoADButton;
    tw::Handle<tw::Text> buyButtonPriceText;
    tw::Handle<tw::Text> kartNameText;  // over the price
    tw::Handle<tw::Button> nextButton;
    tw::Handle<tw::Button> prevButton;
    tw::Handle<tw::GameObject> nocoinss;  // the not-enough-coins notice
    // The 3D garage set: shown on entry, put away with the karts when the garage is left.
    tw::Handle<tw::GameObject> garageSet;
    // The coin display to refresh after a purchase (the menu's SetTotalCoins), when there is one.
    tw::Listener coinsChanged;
    // Where a kart model starts its slide to the display point, relative to that point.
    glm::vec3 slideFrom{-6.0f, 0.0f, 0.0f};
    float slideSeconds = 0.6f;

    GarageController();

    void GarageSelectionHandler();  // garage entry
    void NextKartButton();
    void PreviousKartButton();
    void BuyButton();
    void UnlockKartReWardedVideoButton();
    void UnlockKartVideoReward();
    void UnlockKartWithRewardedAd();  // the rewarded video paid out
    void NoCoinsPopUp();
    void SetActiveKart(int kartNum, bool isActive);
    void DeactivateAllKarts();
    void OnKartTweenComplete();
    // The way forward: stores the kart on show as the one to race and returns true, or refuses
    // (false, nothing stored) while that kart is not owned.
    bool ConfirmKart();
    // The select button's handler: ConfirmKart, then the menu's way forward when it was accepted.
    void SelectKartButton();
    tw::Listener kartConfirmed;

    // The kart a requested rewarded video will unlock; -1 when none is waiting.
    int pendingRewardKart() const { return pendingRewardKart_; }
    int KartCount() const;

    // The menu whose way forward stores its own copy of the kart on show; kept in step.
    tw::Handle<MainmenuHandler> menu;

  private:
    void ShowKart(int index);
    void SetControls(int index);
    void SetPriceAndName(int index);
    void SetArrows();
    bool Unlock(int index, int price, const char* how);

    int pendingRewardKart_ = -1;
};
