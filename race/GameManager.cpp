/*
 * Sets up a race scene and hands it over to play. Awake turns the menu's level choice into a built
 * track, a kart list and placed karts; Start runs the lights and schedules the hand-over;
 * StartCameraCutSCene then gives the karts control, and Update refreshes the positions while in
 * play. The list filled by SetAllCarsArray ties these steps together, since the ranking shares it
 * and PlaceKarts walks it. setUpDone_ is raised only at the end of Awake, so without a track Start
 * does nothing.
 */
#include "race/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "ads/GoogleAdMobController.h"
#include "analytics/AnalyticsEvents.h"
#include "analytics/OwnAnalytics.h"
#include "engine/Animation.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "engine/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/PlayerName.h"
#include "frontend/SoundsManager.h"
#include "modes/KartElimination.h"
#include "race/GameStartAnimation.h"
#include "race/LevelManager.h"
#include "race/PlayerData.h"
#include "race/RaceOptions.h"
#include "tracking/CarPositionManager.h"
#include "tracking/CarStats.h"
#include "tracking/RankItemGameplay.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"
#include "vehicle/PlayerVehicle.h"
#include "vehicle/VehicleInput.h"
#include "vehicle/WaypointRoute.h"

tw::SharedHandle<GameManager> GameManager::instance;
bool GameManager::levelSelectionScreen = false;
bool GameManager::raceCouldNotStart = false;

namespace {
// Counted from Start: the lights turn green at 6 s in StartLights, so control comes one second
// later.
constexpr float kHandOverSeconds = 7.0f;

std::string FormatVector(const glm::vec3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}

std::string FormatRotation(const glm::quat& q) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
    return buffer;
}

// A handle that yields no object is skipped, so callers need no check of their own.
void SetActive(const tw::Handle<tw::GameObject>& object, bool active) {
    if (tw::GameObject* o = object.get()) o->SetActive(active);
}
}  // namespace

// Each string has to match the text used to call the method: Start schedules StartCameraCutSCene
// by name through Invoke, and the compiler cannot catch a mismatch.
GameManager::GameManager() {
    Bind("StartCameraCutSCene", &GameManager::StartCameraCutSCene);
    Bind("netConnection", &GameManager::netConnection);
    Bind("GameWin", &GameManager::GameWin);
    Bind("LevelFailed", &GameManager::LevelFailed);
    Bind("EliminateLastPlayer", &GameManager::EliminateLastPlayer);
    Bind("DeactivateEliminatorText", &GameManager::DeactivateEliminatorText);
    Bind("LockCameraOnWin", &GameManager::LockCameraOnWin);
    Bind("WinPannelActivate", &GameManager::WinPannelActivate);
    Bind("AddItemWinPannel", &GameManager::AddItemWinPannel);
    Bind("DoubleCoinReWardedVideo", &GameManager::DoubleCoinReWardedVideo);
    Bind("DoubleCoinsRewarded", &GameManager::DoubleCoinsRewarded);
    Bind("NextButton", &GameManager::NextButton);
    Bind("RestartButton", &GameManager::RestartButton);
    Bind("LoadSceneOnRestart", &GameManager::LoadSceneOnRestart);
    Bind("HomeButton", &GameManager::HomeButton);
    Bind("PauseButton", &GameManager::PauseButton);
    Bind("ResumeButton", &GameManager::ResumeButton);
    Bind("CameraButton", &GameManager::CameraButton);
    Bind("OnLapCompleted", &GameManager::OnLapCompleted);
    Bind("UpdateLapsCoveredText", &GameManager::UpdateLapsCoveredText);
    Bind("UpdateCollectable", &GameManager::UpdateCollectable);
    Bind("AddTimerAnim", &GameManager::AddTimerAnim);
    Bind("DeactivateTimerAnim", &GameManager::DeactivateTimerAnim);
    Bind("WrongTurnIndication", &GameManager::WrongTurnIndication);
    Bind("SetUIForPositions", &GameManager::SetUIForPositions);
}

GameManager* GameManager::Live() {
    return instance ? instance.get() : nullptr;
}

int GameManager::ModeNumber() {
    return MainmenuHandler::instance.HasValue() ? MainmenuHandler::instance->modeNumber : 1;
}

const std::vector<std::string>* GameManager::MenuFlags() {
    return MainmenuHandler::instance.HasValue() ? &MainmenuHandler::instance->FlagsSPrites : nullptr;
}

// Statics outlive a scene, so they are put back to their initial values here; a new static needs a
// line too.
void GameManager::Reset() {
    instance.reset();
    levelSelectionScreen = false;
    raceCouldNotStart = false;
}

// A kart is out once KartElimination::Of finds something on its object. Entries whose handle
// yields nothing are not counted either.
int GameManager::KartsStillIn() const {
    return static_cast<int>(std::count_if(allCars->begin(), allCars->end(), [](const auto& entry) {
        const CheckPointTriggered* kart = entry.get();
        return kart && !KartElimination::Of(kart->gameObject());
    }));
}

// The player is told apart by carName alone, which is why the profile's display name is kept
// separately in playerListName. Karts without stats are not counted.
int GameManager::ComputerKartsOut() const {
    return static_cast<int>(std::count_if(allCars->begin(), allCars->end(), [](const auto& entry) {
        const CheckPointTriggered* kart = entry.get();
        const CarStats* stats = kart ? kart->stats() : nullptr;
        return stats && stats->carName != CarStats::kPlayerName && KartElimination::Of(kart->gameObject());
    }));
}

// The cameras are separate fields, so a table of member pointers makes them reachable by number.
// Number 1 reads entry 0 and 16 reads entry 15; 0 and 17 give null.
tw::GameObject* GameManager::CameraObject(int number) const {
    static constexpr tw::Handle<tw::GameObject> GameManager::*kCameras[] = {
        &GameManager::Camera1,  &GameManager::Camera2,  &GameManager::Camera3,  &GameManager::Camera4,
        &GameManager::Camera5,  &GameManager::Camera6,  &GameManager::Camera7,  &GameManager::Camera8,
        &GameManager::Camera9,  &GameManager::Camera10, &GameManager::Camera11, &GameManager::Camera12,
        &GameManager::Camera13, &GameManager::Camera14, &GameManager::Camera15, &GameManager::Camera16};
    if (number < 1 || number > 16) return nullptr;
    return (this->*kCameras[number - 1]).get();
}

// The order matters: laps, checkpoints and route are read from the built track's LevelManager, and
// the kart list must be filled before the ranking and PlaceKarts use it.
void GameManager::Awake() {
    if (!instance) instance = tw::SharedHandle<GameManager>(SharedAs<GameManager>());
    tw::Log::Error(std::to_string(MainmenuHandler::Mode));
    tw::VehicleInput::SetControllerType(tw::ControllerType::Mobile);
    levelSelectionScreen = false;
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowAdmobBanner();
    gameWinCheck = false;
    eliminatedKarts = 6;

    // Sets levelManager only on success; a missing level list, an unfit country or a track without
    // a LevelManager all end in the check below.
    GameDataSetting();
    LevelManager* level = levelManager.get();
    if (!level) {
        NoTrack();
        return;
    }
    levelLaps = level->totalLaps;
    if (tw::Text* laps = lapsCountText.get()) laps->text = "1/" + std::to_string(levelLaps);
    SetActive(track_, true);
    positionCheckPoints = level->rankPositionCheckPoints;

    tw::WaypointRoute* route = level->waypointsAIContainer.get();
    const bool battle = ModeNumber() == 2;
    for (auto& kart : AIKarts) {
        tw::AIDriver* driver = kart ? kart->GetComponent<tw::AIDriver>() : nullptr;
        if (!driver) continue;
        if (battle)
            driver->drivingType = tw::AIDriver::DrivingType::ChaseTarget;
        else
            driver->SetRoute(route);
    }
    // A player's kart carries a driver only when the computer plays for the player; in the arena
    // it runs from the chasers.
    for (auto& kart : playerKarts) {
        tw::AIDriver* driver = kart ? kart->GetComponent<tw::AIDriver>() : nullptr;
        if (driver && battle)
            driver->SetEvade(route);
        else if (driver)
            driver->SetRoute(route);
    }

    // Makes a new list object, so it has to run before the ranking is handed allCars; an earlier
    // pointer would go on showing the old list.
    SetAllCarsArray();
    if (CarPositionManager* ranking = rankingManager.get())
        ranking->SetPositioningManagerData(allCars, positionCheckPoints);
    for (size_t i = allCars->size(); i < rankItemGameplay.size(); ++i)
        if (RankItemGameplay* row = rankItemGameplay[i].get()) row->gameObject().SetActive(false);
    tw::Log::Info("allcars:" + std::to_string(allCars->size()));
    PlaceKarts();
    setUpDone_ = true;
}

// emplace keeps the first entry, so a repeated country is logged and its template goes unused.
// Clearing first lets the method run again without reporting its own earlier entries as
// duplicates.
void GameManager::SetTrackDictionary() {
    trackDictionary_.clear();
    for (const TrackInfo& info : allTrackTemplates) {
        if (!trackDictionary_.emplace(info.country, info.track).second)
            tw::Log::Error(std::string("A second track for ") + CountryName(info.country) + " is ignored");
    }
}

void GameManager::GameDataSetting() {
    SetTrackDictionary();
    if (!gameData || gameData->levelSelectionData.empty()) {
        tw::Log::Error("The race scene has no level list");
        return;
    }
    const int count = static_cast<int>(gameData->levelSelectionData.size());
    // Levels are numbered from 1: with 20 records, 0 and 21 both fall back to 1. The menu's value
    // itself is overwritten, so the analytics and messages that read it later name the level
    // really raced.
    if (MainmenuHandler::levelSelected < 1 || MainmenuHandler::levelSelected > count) {
        tw::Log::Error("Level " + std::to_string(MainmenuHandler::levelSelected) +
                       " does not exist; racing level 1 instead");
        MainmenuHandler::levelSelected = 1;
    }
    // A reference into gameData, so writing to the record changes the shared level list, not a
    // copy.
    LevelSelectionData& record = gameData->levelSelectionData[MainmenuHandler::levelSelected - 1];

    const bool racing = ModeNumber() == 1;
    if (!racing) {
        record.matchType = MatchType::Multiplayer;  // in memory only, for the rest of the run
        tw::Log::Info("Mode2 Instantiate");
    }
    // The country has to fit the mode as well as have a template: a battle arena chosen for a
    // single race builds nothing, even if the dictionary holds it.
    const bool countryFits = racing ? IsRacingCountry(record.country) : IsBattleCountry(record.country);
    auto entry = trackDictionary_.find(record.country);
    tw::GameObject* root = nullptr;
    if (countryFits && entry != trackDictionary_.end()) {
        root = entry->second.Instantiate(gameObject().scene());
        for (const RegionMaterialsTextures& region : changeableRegionalData) {
            const std::string* texture =
                racing ? region.RacingTexture(record.country) : region.BattleTexture(record.country);
            if (texture && region.changeableMaterial) region.changeableMaterial->mainTexture = *texture;
        }
    } else {
        tw::Log::Error(std::string("No track for ") + CountryName(record.country) + " in this mode");
    }
    // A copy taken after the matchType change above, so it shows the mode played. It is stored
    // even when no track was built.
    level_ = record;
    if (!root) return;
    track_ = root->handle();
    if (LevelManager* level = root->GetComponent<LevelManager>()) {
        levelManager = level->HandleAs<LevelManager>();
        level->SetLevelManagerData(record);
        // Only a race that can start counts as a level selected.
        if (racing)
            AnalyticsEvents::LogEvent("Selected Level" + std::to_string(MainmenuHandler::levelSelected));
    }
}

void GameManager::NoTrack() {
    tw::Log::Error("No track was built for level " + std::to_string(MainmenuHandler::levelSelected) +
                   "; the race cannot start");
    // Being static, the flag can still be read after this scene has gone.
    raceCouldNotStart = true;
    // Without a track the scene has nothing to play and no button to leave by.
    if (RaceOptions::headless)
        tw::Device::Quit();
    else
        tw::SceneManager::LoadScene("Mainmenu");
}

int GameManager::SelectedKartIndex() const {
    return PlayerData::SelectedOwnedKart(static_cast<int>(playerKarts.size()));
}

CheckPointTriggered* GameManager::PlayerKartCounter(int index) const {
    if (index < 0 || index >= static_cast<int>(playerKarts.size())) return nullptr;
    tw::GameObject* kart = playerKarts[index].get();
    return kart ? kart->GetComponent<CheckPointTriggered>() : nullptr;
}

// The player goes first and the computer karts follow in AIKarts order. With 6 spawn points and 4
// computer karts, the loop logs the shortage at i = 4 and stops, leaving 5 karts in the list.
void GameManager::SetAllCarsArray() {
    allCars = std::make_shared<KartList>();
    LevelManager* level = levelManager.get();
    totalVehicles = level ? static_cast<int>(level->vehiclePositions.size()) : 0;
    if (CheckPointTriggered* player = PlayerKartCounter(SelectedKartIndex()))
        allCars->push_back(player->HandleAs<CheckPointTriggered>());
    else
        tw::Log::Error("The player's kart is missing from the race scene");
    for (int i = 0; i < totalVehicles - 1; ++i) {
        if (i >= static_cast<int>(AIKarts.size())) {
            tw::Log::Error("Only " + std::to_string(AIKarts.size()) + " computer karts for " +
                           std::to_string(totalVehicles) + " spawn points");
            break;
        }
        // An unusable kart is skipped without keeping its place, so those after it move one spawn
        // point forward.
        tw::GameObject* kart = AIKarts[i].get();
        if (auto* counter = kart ? kart->GetComponent<CheckPointTriggered>() : nullptr)
            allCars->push_back(counter->HandleAs<CheckPointTriggered>());
    }
    // Copied by value, so the record of who started is unaffected by later changes to the shared
    // list.
    entrants_ = *allCars;
}

// Needs a levelManager, which Awake has checked, and a filled allCars. A kart's list index is also
// its spawn index, so the player, when present, takes the first spawn point.
void GameManager::PlaceKarts() {
    const auto& spawns = levelManager->vehiclePositions;
    for (size_t i = 0; i < allCars->size(); ++i) {
        CheckPointTriggered* kart = (*allCars)[i].get();
        if (!kart) continue;
        tw::GameObject* spawn = i < spawns.size() ? spawns[i].get() : nullptr;
        const std::string index = std::to_string(i);
        // Such a kart is neither moved nor activated here, though it stays in the list.
        if (!spawn) {
            tw::Log::Error("Missing spawn point for car index " + index + "!");
            continue;
        }
        const glm::vec3 position = spawn->transform.position();
        const glm::quat rotation = spawn->transform.rotation();
        tw::Log::Info("Setting car " + index + " to pos: " + FormatVector(position));
        tw::Log::Info("Setting car " + index + " to pos: " + FormatRotation(rotation));
        tw::Transform& t = kart->gameObject().transform;
        t.SetPosition(position);
        t.SetRotation(rotation);
        kart->gameObject().SetActive(true);
    }
}

void GameManager::Start() {
    if (!setUpDone_) return;
    if (SoundsManager::instance) {
        if (tw::AudioSource* music = SoundsManager::instance->backgroundMusic.get()) music->SetVolume(0.25f);
        SoundsManager::instance->PlayOneShotClip("RaceStartOld");
    }
    // Replaces the spawn point count from SetAllCarsArray with the number of karts really listed,
    // which is lower when karts were short.
    totalVehicles = static_cast<int>(allCars->size());
    vehicleCompletedRace = -1;
    playerListName = PlayerName::DisplayOr(CarStats::kPlayerName);
    const int selected = SelectedKartIndex();
    tw::GameObject* kart =
        selected < static_cast<int>(playerKarts.size()) ? playerKarts[selected].get() : nullptr;
    tw::CarController* car = kart ? kart->GetComponent<tw::CarController>() : nullptr;
    // Without a kart or its CarController the handle is left empty, and GetCurrentKart then
    // returns null.
    currentKart = car ? car->HandleAs<tw::CarController>() : tw::Handle<tw::CarController>();
    if (car)
        tw::Log::Info("player kart " + std::to_string(selected) + ": top speed " +
                      std::to_string(car->topSpeedKmh) + " km/h, acceleration " +
                      std::to_string(car->acceleration) + ", grip " + std::to_string(car->grip));
    tw::PlayerVehicle::SetActive(car);
    Invoke("StartCameraCutSCene", kHandOverSeconds);
    SetActive(startAnimCanvas, true);
    StartCoroutine(StartLights());
    if (ModeNumber() == 2) gameState = GameState::GamePlay;
}

// A coroutine: each co_await gives control back to the game until its time is up. Counted from its
// start, green shows at 6 s, the hide clip plays from 7.6 s and the lights go off at 9.23 s.
tw::Routine GameManager::StartLights() {
    SetActive(lightParentObj, true);
    co_await tw::WaitForSeconds{6.0f};
    // The handle is resolved again after each wait, because the object may have been destroyed in
    // the meantime.
    if (tw::GameObject* lights = lightParentObj.get())
        if (auto* start = lights->GetComponent<GameStartAnimation>()) start->ShowGreenLight();
    co_await tw::WaitForSeconds{1.6f};
    if (tw::GameObject* lights = lightParentObj.get())
        if (auto* clips = lights->GetComponent<tw::Animation>()) clips->Play("LightsHide");
    co_await tw::WaitForSeconds{1.63f};
    SetActive(lightParentObj, false);
}

// The hand-over: control goes to every listed kart that has a car, the player's and the computer's
// alike, in the same call, so nobody gets a head start.
void GameManager::StartCameraCutSCene() {
    for (auto& entry : *allCars)
        if (CheckPointTriggered* kart = entry.get())
            if (tw::CarController* car = kart->car()) car->canControl = true;
    gameState = GameState::GamePlay;
    if (OwnAnalytics* analytics = OwnAnalytics::instance.get())
        analytics->level_start(MainmenuHandler::levelSelected);
    // Covers the whole garage, not just the chosen kart. A kinematic body ignores forces, so a
    // kart left that way could not be driven by physics.
    for (auto& kart : playerKarts)
        if (auto* body = kart ? kart->GetComponent<tw::Rigidbody>() : nullptr) body->SetKinematic(false);
    SetActive(uiGameplay, true);
    SetActive(startAnimCanvas, true);
    StartCoroutine(StartLights());
    // Nobody is at the controls while the window is in the background: start paused, as losing
    // focus in play would have.
    if (!tw::Engine::hasFocus()) PauseButton();
}

void GameManager::Update() {
    if (gameState != GameState::GamePlay) return;
    SetUIForPositions();
    // This only raises the notice; when the connection returns, taking it down is left to
    // netConnection.
    if (ModeNumber() == 2 && tw::Device::internetReachability() == tw::NetworkReachability::NotReachable)
        SetActive(connectToInternet, true);
}

// While the network is still unreachable a call changes nothing, so the notice stays up.
void GameManager::netConnection() {
    if (tw::Device::internetReachability() != tw::NetworkReachability::NotReachable)
        SetActive(connectToInternet, false);
}

tw::CarController* GameManager::GetCurrentKart() const {
    return currentKart.get();
}

TW_REGISTER_RESET(GameManager::Reset);
