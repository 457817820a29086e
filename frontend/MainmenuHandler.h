#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"
#include "race/LevelData.h"
#include "race/ObjectTemplate.h"

// Navigation state of the main menu, in its stored integer values.
enum class MainmenuState { Mainmenu = 0, KartSelection = 1, LevelSelection = 2, Exit = 3 };

// The main menu's controller: navigation between the main screen, the garage and the level list,
// the exit prompt and the back key, the coin display, the two rewarded offers, the outside links,
// the race-kind choice and the race launch, which leaves its choice in the values the race reads.
class MainmenuHandler : public tw::Component {
  public:
    static int levelSelected;  // level number from 1, being raced
    static int Mode;           // 1 single race, 2 battle
    // Keeps the last menu controller readable after the menu scene has closed.
    static tw::SharedHandle<MainmenuHandler> instance;

    int kartSelectionCounter = 0;
    std::vector<tw::Handle<tw::GameObject>> allVehicles;
    std::vector<KartProperties> allKartsProperties;
    std::shared_ptr<GameDataScriptable> gameData;
    tw::Handle<tw::GameObject> liveMainmenuScene;
    tw::Handle<tw::GameObject> garrageSelectionScene;
    tw::Handle<tw::GameObject> vehicleGarragePosition;
    tw::Handle<tw::GameObject> levelSelectionItem;  // the template level item
    ObjectTemplate levelItemCopy;                   // builds a copy of the template item
    tw::Handle<tw::GameObject> loadingScreen;
    tw::Handle<tw::GameObject> MulloadingScreen;
    tw::Handle<tw::GameObject> mainmenuScreen;
    tw::Handle<tw::GameObject> levelSelectionScreen;
    tw::Handle<tw::Text> totalCoinsText;
    tw::Handle<tw::GameObject> RemoveAdsButton;
    tw::Handle<tw::Text> AdButtonCounterText;
    tw::Handle<tw::GameObject> QuitPannell;
    tw::Handle<tw::GameObject> Garage2;
    tw::Handle<tw::GameObject> SettingPanel;
    std::vector<std::string> numbersSprite;  // digit pictures 0 to 9
    int modeNumber = 0;                      // 1 single race, 2 battle
    MainmenuState state = MainmenuState::Mainmenu;
    int removeAdsWatchCount = 0;
    std::vector<std::string> FlagsSPrites;  // flag pictures by index
    tw::Handle<tw::GameObject> InternetNotAvailablePanell;
    tw::Handle<tw::GameObject> MultiplayerSelection;
    tw::Handle<tw::GameObject> ModeSelection;

    // The garage screen's controller, when one is hooked in: it answers "GarageSelectionHandler"
    // (the garage is entered: a kart is shown) and "DeactivateAllKarts" (every kart is put away).
    tw::Handle<tw::Component> garageController;
    // Outside pages by handler name ("RateUs", "MoreGames", ...), from the settings.
    std::vector<std::pair<std::string, std::string>> links;

    static constexpr int kRemoveAdsVideos = 5;
    static constexpr int kCoinReward = 250;
    static constexpr float kRaceDelay = 3.0f;
    static constexpr float kBattleDelay = 6.0f;

    MainmenuHandler();
    void Awake() override;
    void Start() override;
    void Update() override;

    void PlayButton();
    void BackButton();
    void ExitButton();
    void YesButtonClick();
    void NoQuitButton();
    void RateUs();
    void MoreGames();
    void PrivacyPolicy();
    void Youtube();
    void Instagram();
    void FaceBook();
    void DailyRewardVideoAD();
    void DailyReward();
    void RemoveAdsRewardedVideoButton();
    void RemoveAdsCounterIncrementer();
    void setMode(int id);
    void secondMode(int number);
    void LevelSelected(int lvl);
    void PlayButtonClicksSound();
    void showbaneer();

    // A launch is under way: the loading screen is up and "GamePlay" follows.
    bool launching() const { return launching_; }
    // The level items listed by the level list, in order.
    const std::vector<tw::Handle<tw::GameObject>>& levelItems() const { return levelItems_; }

    // Publishes a free-standing controller, as a menu would leave it behind (tests, the
    // command line's straight-to-race start). A menu that wakes later takes the handle over.
    static MainmenuHandler& Publish(int modeNumber);
    static void Reset();

  private:
    void LevelSelectionScreenActivate();
    void SetTotalCoins();
    void SetLevelSelectionPannel();
    void LoadScene();
    void panelOff();
    void loadingScreenHide();
    void SetRemoveAdsLabel();
    void OpenLink(const std::string& handler);
    void GarageCall(const char* method);
    bool BackKeyDown() const;

    std::vector<tw::Handle<tw::GameObject>> levelItems_;
    bool launching_ = false;
    bool standalone_ = false;
};
