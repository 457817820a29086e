#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/ui/Widgets.h"
#include "race/GameState.h"
#include "race/LevelData.h"
#include "race/ObjectTemplate.h"
#include "race/RegionMaterialsTextures.h"
#include "race/TrackInfo.h"
#include "tracking/CheckPointTriggered.h"

namespace tw {
class CarController;
class RaceCamera;
}  // namespace tw
class CarPositionManager;
class CarStats;
class LevelManager;
class RankItemGameplay;

// The race scene's controller: builds the level, starts the race, and is the hub every race
// component reports to. Set-up is in this file's source, the race end in GameManagerResults.cpp
// and the in-race controls and displays in GameManagerControls.cpp.
class GameManager : public tw::Component {
  public:
    static tw::SharedHandle<GameManager> instance;
    static bool levelSelectionScreen;  // Next after an advancing win: the menu opens on its level list
    // Raised when a race scene could not build its track; a headless run then ends with status 1.
    static bool raceCouldNotStart;

    GameState gameState = GameState::GamePlay;
    int cameraMode = 0;
    int scoreAwarded = 0;
    int totalVehicles = 0;
    int vehicleCompletedRace = -1;
    int levelLaps = 0;
    std::vector<tw::Handle<tw::GameObject>> positionCheckPoints;
    tw::Handle<tw::CarController> currentKart;
    tw::Handle<LevelManager> levelManager;
    std::shared_ptr<KartList> allCars = std::make_shared<KartList>();
    int eliminatedKarts = 6;
    std::vector<tw::Handle<tw::GameObject>> AIKarts;
    std::vector<tw::Handle<tw::GameObject>> playerKarts;  // garage order
    tw::Handle<CarPositionManager> rankingManager;

    std::shared_ptr<GameDataScriptable> gameData;
    std::vector<TrackInfo> allTrackTemplates;
    std::vector<RegionMaterialsTextures> changeableRegionalData;

    tw::Handle<tw::GameObject> startAnimCanvas;
    tw::Handle<tw::GameObject> lightParentObj;  // carries GameStartAnimation and the "LightsHide" clip
    tw::Handle<tw::GameObject> uiGameplay;
    tw::Handle<tw::Text> lapsCountText;
    tw::Handle<tw::Text> positionText;
    std::vector<tw::Handle<RankItemGameplay>> rankItemGameplay;
    // What the player's row of the position list reads: the profile's name, else "You" (read at start).
    std::string playerListName = "You";
    tw::Handle<tw::Text> eliminatorText;
    tw::Handle<tw::GameObject> wrongTurn;
    tw::Handle<tw::GameObject> timeAddedText;

    tw::Handle<tw::GameObject> winPannel;
    ObjectTemplate winPannelRankingItem;              // one results row
    tw::Handle<tw::GameObject> winPannelRankingList;  // the rows' container
    tw::Handle<tw::Text> winPannelPosText;            // with an Animator ("isWinPannel")
    tw::Handle<tw::Text> posPannelInWin;
    tw::Handle<tw::Text> scoreLevelText;
    tw::Handle<tw::GameObject> doubleCoinButton;
    tw::Handle<tw::GameObject> failePanel;
    tw::Handle<tw::GameObject> pausePannel;
    tw::Handle<tw::GameObject> loadingScreen;
    tw::Handle<tw::GameObject> MulloadingScreen;

    tw::Handle<tw::RaceCamera> raceCamera;
    tw::Handle<tw::GameObject> cameraTiltPivot;
    // Where on the player's kart each view is measured from (its own frame). The far view: over
    // the kart's middle at the driver's shoulders, so its height keeps the eye above the helmet
    // and the road shows over it. The near view: the steering wheel, so its height above it and
    // distance behind it put the eye where the driver's eyes are, clear of the bodywork.
    glm::vec3 farViewMount{0.0f, 0.5f, 0.0f};
    glm::vec3 nearViewMount{0.0f, 0.5f, 0.2f};
    tw::Handle<tw::GameObject> Camera1, Camera2, Camera3, Camera4, Camera5, Camera6, Camera7, Camera8,
        Camera9, Camera10, Camera11, Camera12, Camera13, Camera14, Camera15, Camera16;
    tw::Handle<tw::AudioSource> ExplosionSound;
    tw::Handle<tw::GameObject> dashboardCanvas;
    tw::Handle<tw::GameObject> connectToInternet;

    bool gameWinCheck = false;
    bool notRandom = false;
    int PlayerTime = 0;
    int Mode2Result = 0;

    GameManager();

    void Awake() override;
    void Start() override;
    void Update() override;

    // Set-up and start.
    void SetTrackDictionary();
    void GameDataSetting();
    void SetAllCarsArray();
    void StartCameraCutSCene();
    void netConnection();
    tw::CarController* GetCurrentKart() const;

    // Race end and results.
    void GameWin();
    void LevelFailed();
    void EliminateLastPlayer();
    void DeactivateEliminatorText();
    void LockCameraOnWin();
    void WinPannelActivate();
    void SetWinPannelRankItems();
    void SetPositionTextWinPannel(int pos);
    void AddItemWinPannel();
    void DoubleCoinReWardedVideo();
    void DoubleCoinsRewarded();
    void NextButton();
    void RestartButton();
    void LoadSceneOnRestart();
    void HomeButton();

    // In-race controls and displays.
    void PauseButton();
    void ResumeButton();
    void CameraButton(bool fps);
    void OnLapCompleted(int lapCount);
    void UpdateLapsCoveredText(int lapCount);
    void UpdateCollectable();
    void AddTimerAnim();
    void DeactivateTimerAnim();
    void WrongTurnIndication(bool isEnabled);
    void SetUIForPositions();

    // The live controller, or null when there is none or its scene has gone.
    static GameManager* Live();
    // The race kind the menu chose (1 single race, 2 battle); a race started without a menu is a
    // single race.
    static int ModeNumber();
    // The menu's flag pictures, or null without a menu.
    static const std::vector<std::string>* MenuFlags();
    static void Reset();

    // The race is settled once its outcome is known (the result or fail path has run, the player
    // is out, the battle is won) or the player has chosen to leave: from then on no contact, lap
    // or countdown changes health, place or result.
    bool RaceSettled() const { return raceDecided_ || leaving_; }
    void SettleRace() { raceDecided_ = true; }
    bool leaving() const { return leaving_; }
    // Karts of the race list not knocked out, the player's included. In the battle the list keeps
    // every kart, so this is the karts still in the arena.
    int KartsStillIn() const;
    // Computer karts of the race list knocked out so far (in the battle: all of them).
    int ComputerKartsOut() const;

    // What the race report reads.
    const LevelSelectionData* level() const { return level_ ? &*level_ : nullptr; }
    const KartList& entrants() const { return entrants_; }  // every kart that started, spawn order
    const KartList& eliminated() const { return eliminated_; }
    bool resultPanelShown() const { return resultPanelShown_; }
    bool failPanelShown() const { return failPanelShown_; }
    // True once the player has won this race (a single race is won by finishing at all).
    bool PlayerWon() const;
    tw::GameObject* CameraObject(int number) const;  // Camera1..Camera16

  private:
    tw::Routine StartLights();
    tw::Routine SlowMotion();
    void ApplyFarView();
    void ApplyNearView();
    void PlaceKarts();
    CheckPointTriggered* PlayerKartCounter(int index) const;
    int SelectedKartIndex() const;
    tw::GameObject* AddResultsRow();
    void BattleRows(std::vector<CarStats*> rows);
    void LeaveRace();
    void NoTrack();
    tw::Routine ReloadAfter(float realSeconds);

    std::optional<LevelSelectionData> level_;
    std::map<CountryNames, ObjectTemplate> trackDictionary_;
    tw::Handle<tw::GameObject> track_;
    KartList entrants_;
    KartList eliminated_;
    bool setUpDone_ = false;
    bool resultPanelShown_ = false;
    bool failPanelShown_ = false;
    bool raceDecided_ = false;
    bool leaving_ = false;
    bool doubleCoinsPaid_ = false;
};
