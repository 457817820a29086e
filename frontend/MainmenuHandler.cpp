/*
 * Runs the main menu as a small state machine: PlayButton and BackButton step between the main
 * screen, the garage and the level list, showing and hiding scene objects and calling the garage
 * by method name. LevelSelected ends the walk: it stores the level and mode in statics that
 * outlive the menu's scene, raises a loading screen and loads the race after a delay. Ad removal,
 * coins and exit presses are kept in PlayerPrefs or PlayerData, and the labels are refreshed from
 * there. launching_ blocks further choices once a launch has begun.
 */
#include "frontend/MainmenuHandler.h"
#include "engine/ResetRegistry.h"

#include <algorithm>

#include "ads/GoogleAdMobController.h"
#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "frontend/LevelUnlockChecker.h"
#include "frontend/ProfilePictures.h"
#include "frontend/SoundsManager.h"
#include "race/GameManager.h"
#include "race/PlayerData.h"
#include "sdk/ads/AdLayer.h"
#include "sdk/ads/Consent.h"

// Static so that the choice survives the change of scene; LevelSelected writes both before the
// race loads, with Mode then 1 or 2. Reset must restore the same starting values as here.
int MainmenuHandler::levelSelected = 5;
int MainmenuHandler::Mode = 0;
tw::SharedHandle<MainmenuHandler> MainmenuHandler::instance;

namespace {
// An unset handle or an object that has gone is skipped, so the handlers can name panels without
// checking each one first.
void Show(const tw::Handle<tw::GameObject>& object, bool shown) {
    if (tw::GameObject* o = object.get()) o->SetActive(shown);
}

// Reads the object's own flag, which can be true under a hidden parent; ActiveInHierarchy below
// also needs the parents to be active. A missing object counts as inactive in both.
bool ActiveSelf(const tw::Handle<tw::GameObject>& object) {
    tw::GameObject* o = object.get();
    return o && o->activeSelf();
}

bool ActiveInHierarchy(const tw::Handle<tw::GameObject>& object) {
    tw::GameObject* o = object.get();
    return o && o->activeInHierarchy();
}

// Null when there is no sound manager, so callers test the result; Ads below works the same way.
SoundsManager* Sound() {
    return SoundsManager::instance ? SoundsManager::instance.get() : nullptr;
}
GoogleAdMobController* Ads() {
    return GoogleAdMobController::Instance ? GoogleAdMobController::Instance.get() : nullptr;
}
}  // namespace

// The strings are the names that buttons and delayed calls use, so they must keep their exact
// spelling: Invoke below passes "showbaneer", "panelOff" and "LoadScene" as text.
MainmenuHandler::MainmenuHandler() {
    Bind("PlayButton", &MainmenuHandler::PlayButton);
    Bind("BackButton", &MainmenuHandler::BackButton);
    Bind("ExitButton", &MainmenuHandler::ExitButton);
    Bind("YesButtonClick", &MainmenuHandler::YesButtonClick);
    Bind("NoQuitButton", &MainmenuHandler::NoQuitButton);
    Bind("RateUs", &MainmenuHandler::RateUs);
    Bind("MoreGames", &MainmenuHandler::MoreGames);
    Bind("PrivacyPolicy", &MainmenuHandler::PrivacyPolicy);
    Bind("Youtube", &MainmenuHandler::Youtube);
    Bind("Instagram", &MainmenuHandler::Instagram);
    Bind("FaceBook", &MainmenuHandler::FaceBook);
    Bind("DailyRewardVideoAD", &MainmenuHandler::DailyRewardVideoAD);
    Bind("DailyReward", &MainmenuHandler::DailyReward);
    Bind("RemoveAdsRewardedVideoButton", &MainmenuHandler::RemoveAdsRewardedVideoButton);
    Bind("RemoveAdsCounterIncrementer", &MainmenuHandler::RemoveAdsCounterIncrementer);
    Bind("setMode", &MainmenuHandler::setMode);
    Bind("secondMode", &MainmenuHandler::secondMode);
    Bind("LevelSelected", &MainmenuHandler::LevelSelected);
    Bind("PlayButtonClicksSound", &MainmenuHandler::PlayButtonClicksSound);
    Bind("showbaneer", &MainmenuHandler::showbaneer);
    Bind("LevelSelectionScreenActivate", &MainmenuHandler::LevelSelectionScreenActivate);
    Bind("SetTotalCoins", &MainmenuHandler::SetTotalCoins);
    Bind("LoadScene", &MainmenuHandler::LoadScene);
    Bind("panelOff", &MainmenuHandler::panelOff);
    Bind("loadingScreenHide", &MainmenuHandler::loadingScreenHide);
}

void MainmenuHandler::Awake() {
    // The newest menu takes the handle from a controller whose scene has gone (or one that was
    // only published); a second live menu leaves it alone.
    if (!instance || instance->standalone_)
        instance = tw::SharedHandle<MainmenuHandler>(SharedAs<MainmenuHandler>());
}

MainmenuHandler& MainmenuHandler::Publish(int modeNumber) {
    auto menu = std::make_shared<MainmenuHandler>();
    menu->modeNumber = modeNumber;
    // The race reads the flag pictures from the menu; this stand-in offers the menu's own.
    menu->FlagsSPrites = ProfilePictures::Flags();
    menu->standalone_ = true;
    instance = tw::SharedHandle<MainmenuHandler>(menu);
    return *menu;
}

void MainmenuHandler::Reset() {
    levelSelected = 5;
    Mode = 0;
    instance.reset();
}

void MainmenuHandler::Start() {
    tw::Time::timeScale = 1.0f;
    if (!tw::PlayerPrefs::HasKey(PrefKeys::Removeads)) tw::PlayerPrefs::SetInt(PrefKeys::Removeads, 0);
    if (GoogleAdMobController* ads = Ads()) ads->HideAdmobBanner();
    Invoke("showbaneer", 0.5f);
    const bool adsRemoved = tw::PlayerPrefs::GetInt(PrefKeys::Removeads) == 1;
    Show(RemoveAdsButton, tw::PlayerPrefs::GetInt(PrefKeys::Removeads) == 0);
    if (!adsRemoved) {
        // The count carries on from earlier sessions, and a first run stores 0. The stored value
        // has to be in place before SetRemoveAdsLabel, which reads it and not the member.
        if (tw::PlayerPrefs::HasKey(PrefKeys::AdCountForRemoveAd)) {
            removeAdsWatchCount = tw::PlayerPrefs::GetInt(PrefKeys::AdCountForRemoveAd);
        } else {
            removeAdsWatchCount = 0;
            tw::PlayerPrefs::SetInt(PrefKeys::AdCountForRemoveAd, 0);
        }
        SetRemoveAdsLabel();
    }
    SetLevelSelectionPannel();
    // A one-time request to open on the level list. It is cleared once used, so the next menu load
    // starts on the main screen again.
    if (GameManager::levelSelectionScreen) {
        LevelSelectionScreenActivate();
        GameManager::levelSelectionScreen = false;
    }
    SetTotalCoins();
    if (SoundsManager* sound = Sound()) sound->PlayBackGroundMusic("Main_menu_music");
}

void MainmenuHandler::showbaneer() {
    tw::Time::timeScale = 1.0f;
    if (GoogleAdMobController* ads = Ads()) ads->ShowAdmobBanner();
    tw::Log::Info("Baner");
}

bool MainmenuHandler::BackKeyDown() const {
    // Escape is the device back key; a game controller's B stands for it in the menu.
    return tw::Input::GetKeyDown(tw::KeyCode::Escape) || tw::Input::GetButtonDown("Cancel");
}

void MainmenuHandler::Update() {
    if (!BackKeyDown()) return;
    // Under a loading screen the launch is under way and nothing answers the back key.
    if (launching_ || ActiveInHierarchy(loadingScreen) || ActiveInHierarchy(MulloadingScreen)) return;
    // A full-screen ad or the consent form over the menu is the ad network's own screen: on a
    // phone the back key is its, and an exit prompt opened behind it would wait there unseen.
    if (sdk::ads::AdLayer::OverlayUp() || sdk::ads::ConsentForm::Overlay()) return;
    // With the prompt open, the back key answers "no", as the prompt's own button does.
    if (ActiveInHierarchy(QuitPannell)) {
        // NoQuitButton only sets the state, so the prompt is hidden here.
        Show(QuitPannell, false);
        NoQuitButton();
        return;
    }
    // The prompt opens only over the main screen with the settings closed; elsewhere the back key
    // does nothing.
    if (ActiveInHierarchy(mainmenuScreen) && !ActiveSelf(SettingPanel)) Show(QuitPannell, true);
}

// The call goes by name, so this code needs no knowledge of the garage's type. With no garage, or
// one without that method, nothing happens.
void MainmenuHandler::GarageCall(const char* method) {
    tw::Component* garage = garageController.get();
    if (garage && garage->HasMethod(method)) garage->CallMethod(method);
}

// Goes one step forward from the state, not from what is on screen, so any code that switches
// screens must set the state too. On the level list and after ExitButton it does nothing.
void MainmenuHandler::PlayButton() {
    switch (state) {
        case MainmenuState::Mainmenu:
            Show(liveMainmenuScene, false);
            Show(Garage2, true);
            GarageCall("GarageSelectionHandler");
            state = MainmenuState::KartSelection;
            break;
        case MainmenuState::KartSelection:
            // Only an owned kart can race, whatever pressed the way forward (a key, a script).
            if (!PlayerData::IsKartOwned(kartSelectionCounter)) return;
            GarageCall("DeactivateAllKarts");
            Show(liveMainmenuScene, false);
            Show(garrageSelectionScene, false);
            // Stored only after the ownership check above, so a kart the player does not own never
            // becomes the selected one through this path.
            PlayerData::SetKartSelected(kartSelectionCounter);
            state = MainmenuState::LevelSelection;
            break;
        default:
            break;
    }
}

// The reverse of PlayButton, one step at a time: level list to garage, garage to main screen.
// Going back to the garage calls GarageSelectionHandler again because the way forward put the
// karts away.
void MainmenuHandler::BackButton() {
    switch (state) {
        case MainmenuState::LevelSelection:
            Show(liveMainmenuScene, false);
            Show(garrageSelectionScene, true);
            GarageCall("GarageSelectionHandler");
            state = MainmenuState::KartSelection;
            break;
        case MainmenuState::KartSelection:
            Show(liveMainmenuScene, true);
            Show(garrageSelectionScene, false);
            GarageCall("DeactivateAllKarts");
            state = MainmenuState::Mainmenu;
            break;
        default:
            break;
    }
}

// Jumps to the level list without passing through the garage. Setting the state here makes a
// following BackButton lead to the garage, as if the player had come that way.
void MainmenuHandler::LevelSelectionScreenActivate() {
    Show(mainmenuScreen, false);
    Show(levelSelectionScreen, true);
    state = MainmenuState::LevelSelection;
}

// Each fifth press asks for a full-screen ad: a stored 4 becomes 5, the ad is requested and the
// count returns to 0. While the state is Exit, PlayButton and BackButton do nothing until
// NoQuitButton restores the main state.
void MainmenuHandler::ExitButton() {
    state = MainmenuState::Exit;
    const int presses = tw::PlayerPrefs::GetInt(PrefKeys::Valuee1) + 1;
    tw::PlayerPrefs::SetInt(PrefKeys::Valuee1, presses);
    if (presses >= 5) {
        if (GoogleAdMobController* ads = Ads()) ads->ShowInterstitialAd(0);
        tw::PlayerPrefs::SetInt(PrefKeys::Valuee1, 0);
    }
}

void MainmenuHandler::YesButtonClick() {
    // Saved before quitting so that changes still held in memory reach the disk.
    tw::PlayerPrefs::Save();
    tw::Device::Quit();
}

void MainmenuHandler::NoQuitButton() {
    state = MainmenuState::Mainmenu;
}

// Looks the address up by the handler's name, and the first match wins. Each entry in links must
// therefore carry the exact name passed by the handlers below; a name with no entry only logs an
// error.
void MainmenuHandler::OpenLink(const std::string& handler) {
    for (const auto& [name, url] : links)
        if (name == handler) {
            tw::Device::OpenURL(url);
            return;
        }
    tw::Log::Error("MainmenuHandler: no address is set for " + handler);
}

void MainmenuHandler::RateUs() {
    OpenLink("RateUs");
}
void MainmenuHandler::MoreGames() {
    OpenLink("MoreGames");
}
void MainmenuHandler::PrivacyPolicy() {
    OpenLink("PrivacyPolicy");
}
void MainmenuHandler::Youtube() {
    OpenLink("Youtube");
}
void MainmenuHandler::Instagram() {
    OpenLink("Instagram");
}
void MainmenuHandler::FaceBook() {
    OpenLink("FaceBook");
}

void MainmenuHandler::DailyRewardVideoAD() {
    GoogleAdMobController* ads = Ads();
    if (!ads) return;
    // The code goes first: a reward that arrives at once must find it.
    ads->Option = 2;
    ads->ShowRewardedVideoAd();
}

void MainmenuHandler::DailyReward() {
    PlayerData::AddCoins(kCoinReward);
    SetTotalCoins();
}

void MainmenuHandler::RemoveAdsRewardedVideoButton() {
    GoogleAdMobController* ads = Ads();
    if (!ads) return;
    // 1 stands for the ad-removal offer, where DailyRewardVideoAD uses 2. It is set before the
    // video is requested for the same reason as there.
    ads->Option = 1;
    ads->ShowRewardedVideoAd();
}

// Counts one watched video towards removing ads. Once ads are removed it returns at once, so a
// late reward changes nothing.
void MainmenuHandler::RemoveAdsCounterIncrementer() {
    if (tw::PlayerPrefs::GetInt(PrefKeys::Removeads) == 1) return;
    removeAdsWatchCount = std::clamp(removeAdsWatchCount + 1, 0, kRemoveAdsVideos);
    // Stored before the label is refreshed, because SetRemoveAdsLabel works from the stored count.
    // If the offer took 5 videos, a count of 2 would become 3 and the label would show 2 left.
    tw::PlayerPrefs::SetInt(PrefKeys::AdCountForRemoveAd, removeAdsWatchCount);
    SetRemoveAdsLabel();
    if (removeAdsWatchCount >= kRemoveAdsVideos) {
        // The offer is complete: ads are removed for good and the button goes.
        tw::PlayerPrefs::SetInt(PrefKeys::Removeads, 1);
        tw::PlayerPrefs::Save();
        Show(RemoveAdsButton, false);
        if (GoogleAdMobController* ads = Ads()) ads->DropRemovedAds();
    }
}

void MainmenuHandler::SetRemoveAdsLabel() {
    const int watched = tw::PlayerPrefs::GetInt(PrefKeys::AdCountForRemoveAd);
    // The inner clamp keeps a stored count outside the range from showing more videos than the
    // offer has, or fewer than none.
    const int left =
        std::clamp(kRemoveAdsVideos - std::clamp(watched, 0, kRemoveAdsVideos), 0, kRemoveAdsVideos);
    if (tw::Text* label = AdButtonCounterText.get()) label->text = std::to_string(left);
}

void MainmenuHandler::SetTotalCoins() {
    if (tw::Text* coins = totalCoinsText.get()) coins->text = std::to_string(PlayerData::TotalScore());
}

void MainmenuHandler::setMode(int id) {
    if (launching_) return;
    modeNumber = id;
    // Only mode 2 checks for a network. Without one the notice stays up for 5 seconds, then
    // panelOff takes it away and returns the player to the mode choice.
    if (id == 2 && tw::Device::internetReachability() == tw::NetworkReachability::NotReachable) {
        Show(InternetNotAvailablePanell, true);
        Invoke("panelOff", 5.0f);
    }
}

void MainmenuHandler::panelOff() {
    Show(InternetNotAvailablePanell, false);
    Show(MultiplayerSelection, false);
    Show(ModeSelection, true);
}

void MainmenuHandler::secondMode(int number) {
    // LevelSelected makes the same check, but by then the game would have been counted; testing
    // here keeps a second tap out of the count.
    if (launching_) return;
    tw::PlayerPrefs::SetInt(PrefKeys::MultiplayerGamesPlayed,
                            tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesPlayed) + 1);
    LevelSelected(number);
}

void MainmenuHandler::LevelSelected(int lvl) {
    // One launch at a time: a second tap while the loading screen is up changes nothing.
    if (launching_) return;
    const GameDataScriptable* table = gameData.get();
    // A missing table gives a count of 0, so the range check below refuses every level. Past that
    // check the table is known to exist, which the music call relies on.
    const int count = table ? static_cast<int>(table->levelSelectionData.size()) : 0;
    if (lvl < 1 || lvl > count) {
        tw::Log::Error("MainmenuHandler: level " + std::to_string(lvl) + " is not in the level table (1 to " +
                       std::to_string(count) + ")");
        return;
    }
    // Set only after the level is accepted, so a refused number leaves the menu usable.
    launching_ = true;
    levelSelected = lvl;
    int loadingMode = 1;
    float delay = kRaceDelay;
    // Mode 1 gets its own loading screen and delay; any other modeNumber is launched as mode 2.
    if (modeNumber == 1) {
        Show(loadingScreen, true);
    } else {
        Show(MulloadingScreen, true);
        loadingMode = 2;
        delay = kBattleDelay;
    }
    if (SoundsManager* sound = Sound())
        sound->SetRegionalBgMusic(table->levelSelectionData[static_cast<size_t>(lvl - 1)]);
    Mode = loadingMode;
    // The delay keeps the loading screen up for a while before the scene changes; the statics are
    // already set by then.
    Invoke("LoadScene", delay);
}

void MainmenuHandler::LoadScene() {
    tw::SceneManager::LoadScene("GamePlay");
}

void MainmenuHandler::loadingScreenHide() {
    Show(loadingScreen, false);
}

void MainmenuHandler::PlayButtonClicksSound() {
    if (SoundsManager* sound = Sound()) sound->PlayButtonClickSound();
}

// Builds the level list from the table: the item already in the scene takes the first entry and
// copies beside it take the following ones. With no template item or no levels, the list stays
// empty.
void MainmenuHandler::SetLevelSelectionPannel() {
    levelItems_.clear();
    tw::GameObject* templateItem = levelSelectionItem.get();
    const GameDataScriptable* table = gameData.get();
    if (!templateItem || !table || table->levelSelectionData.empty()) return;
    const auto& levels = table->levelSelectionData;
    const int n = static_cast<int>(levels.size());
    // An item without a LevelUnlockChecker is still recorded in levelItems_, just not filled in.
    auto fill = [&](tw::GameObject* item, int entry) {
        if (auto* checker = item->GetComponent<LevelUnlockChecker>())
            checker->SetItemProperties(levels[static_cast<size_t>(entry)]);
        levelItems_.push_back(item->handle());
    };
    fill(templateItem, 0);
    tw::GameObject* parent = templateItem->parent();
    // Entry 0 went to the template, so copies start at 1 and end at n - 4. For 10 levels i runs
    // from 1 to 6, which makes seven items with the template; with 4 levels or fewer there are no
    // copies.
    for (int i = 1; i <= n - 4; ++i) {
        tw::GameObject* copy =
            levelItemCopy ? levelItemCopy.Instantiate(gameObject().scene(), parent) : nullptr;
        // With no prefab to copy, every further pass would fail the same way, so the loop ends and
        // the list keeps what it has.
        if (!copy) break;
        // The copy takes the template's scale in place of its own, so all items match in size.
        copy->transform.localScale = templateItem->transform.localScale;
        fill(copy, i);
    }
}

// Hands Reset to the registry, since the statics outlive any one menu and need an explicit way
// back to their starting values.
TW_REGISTER_RESET(MainmenuHandler::Reset);
