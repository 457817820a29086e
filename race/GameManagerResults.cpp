// The race end: the result path, the fail path, knockout eliminations and leaving the race.
#include <algorithm>

#include "ads/GoogleAdMobController.h"
#include "analytics/AnalyticsEvents.h"
#include "analytics/OwnAnalytics.h"
#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/SoundsManager.h"
#include "modes/KartElimination.h"
#include "race/GameManager.h"
#include "race/LevelManager.h"
#include "race/PlayerData.h"
#include "race/RankPropertiesWinPannel.h"
#include "tracking/CarPositionManager.h"
#include "tracking/CarStats.h"
#include "tracking/FinishPointEffects.h"
#include "tracking/RankItemGameplay.h"
#include "vehicle/CarController.h"
#include "vehicle/Dashboard.h"
#include "vehicle/RaceCamera.h"

namespace {

// The kart column of a result row: the garage kart the racer drives, by its name.
std::string KartModel(const CarStats& stats) {
    return stats.kartModel.empty() ? "kart" : stats.kartModel;
}
constexpr float kHardStop = 20000.0f;
constexpr int kRandomLevelMark = 5;

void SetActive(const tw::Handle<tw::GameObject>& object, bool active) {
    if (tw::GameObject* o = object.get()) o->SetActive(active);
}

void PlayClick() {
    if (SoundsManager::instance) SoundsManager::instance->PlayButtonClickSound();
}

void StopKart(tw::CarController* car) {
    if (!car) return;
    car->brakeInput = kHardStop;
    car->canControl = false;
}

struct PlacePay {
    int coins;
    const char* suffix;
};
constexpr PlacePay kPayByPlace[] = {{500, "st"}, {400, "nd"}, {300, "rd"}, {200, "th"}, {100, "th"}};
}  // namespace

void GameManager::GameWin() {
    if (gameWinCheck || leaving_) return;
    raceDecided_ = true;
    const bool racing = ModeNumber() == 1;
    if (SoundsManager::instance) {
        SoundsManager::instance->PlayOneShotClip("RaceFninish_Celebration");
        if (tw::AudioSource* music = SoundsManager::instance->backgroundMusic.get()) music->SetVolume(0.5f);
    }
    tw::RaceCamera* camera = raceCamera.get();
    if (racing) {
        // A race begun by the random-level choice pays coins but does not advance the progress.
        if (tw::PlayerPrefs::GetInt(PrefKeys::RandomLevel) != kRandomLevelMark) {
            if (PlayerData::LevelsCompleted() < MainmenuHandler::levelSelected)
                PlayerData::SetLevelsCompleted(MainmenuHandler::levelSelected);
            notRandom = true;
            tw::Log::Info(std::to_string(MainmenuHandler::levelSelected));
        }
        tw::PlayerPrefs::SetInt(PrefKeys::RandomLevel, 0);
        gameState = GameState::GameWin;
        SetActive(uiGameplay, false);
        if (tw::Text* pos = winPannelPosText.get()) pos->gameObject().SetActive(true);
        if (MainmenuHandler::levelSelected % 2 != 0) {
            if (camera) camera->SetViewMode(tw::RaceCamera::ViewMode::Top);
            Invoke("LockCameraOnWin", 1.0f);
        } else if (camera) {
            camera->SetViewMode(tw::RaceCamera::ViewMode::Cinematic);
        }
    } else {
        gameState = GameState::GameWin;
        SetActive(uiGameplay, false);
        if (camera) camera->SetViewMode(tw::RaceCamera::ViewMode::Top);
        Invoke("LockCameraOnWin", 1.0f);
    }
    // The countdown stops at the finish; a low-time warning must not ring on over the results.
    if (tw::GameObject* dash = dashboardCanvas.get())
        if (tw::Dashboard* dashboard = dash->GetComponentInChildren<tw::Dashboard>(true);
            dashboard && dashboard->outOfTime())
            dashboard->OutOfTimerCheck(false);
    if (LevelManager* level = levelManager.get())
        if (FinishPointEffects* effects = level->vfxEffects.get()) effects->SetPlayerFinishlineEffects();
    Invoke("WinPannelActivate", 4.5f);
    StartCoroutine(SlowMotion());
    SetWinPannelRankItems();
    tw::Log::Info(std::to_string(PlayerData::LevelsCompleted()));
    gameWinCheck = true;
}

tw::Routine GameManager::SlowMotion() {
    tw::Time::timeScale = 0.3f;
    while (tw::Time::timeScale < 1.0f) {
        tw::Time::timeScale += 0.1f;
        co_await tw::WaitForSeconds{0.1f};
    }
    tw::Time::timeScale = 1.0f;
}

void GameManager::LockCameraOnWin() {
    tw::RaceCamera* camera = raceCamera.get();
    LevelManager* level = levelManager.get();
    if (camera && level) camera->SetTarget(level->finishPoint.get());
}

tw::GameObject* GameManager::AddResultsRow() {
    tw::GameObject* row = winPannelRankingItem.Instantiate(gameObject().scene(), winPannelRankingList.get());
    tw::Log::Error("CLONE");
    return row;
}

void GameManager::SetWinPannelRankItems() {
    CarPositionManager* ranking = rankingManager.get();
    if (!ranking) return;
    const int mode = ModeNumber();
    std::vector<CarStats*> battle;
    for (int i = 0; i < totalVehicles; ++i) {
        CarStats* stats = ranking->GetVehicleRank(i);
        if (!stats) continue;
        if (stats->carName == CarStats::kPlayerName) {
            SetPositionTextWinPannel(stats->carCurrentPos + 1);
            if (CheckPointTriggered* kart = (*allCars)[i].get()) StopKart(kart->car());
            PlayerTime = stats->totalTimeTaken;
        }
        if (mode == 2) {
            battle.push_back(stats);
            continue;
        }
        tw::GameObject* copy = AddResultsRow();
        if (auto* row = copy ? copy->GetComponent<RankPropertiesWinPannel>() : nullptr)
            row->SetRankProperties(stats->carCurrentPos, stats->carName, KartModel(*stats), std::string(),
                                   stats->totalTimeTaken);
    }
    if (mode == 2) BattleRows(std::move(battle));
}

void GameManager::BattleRows(std::vector<CarStats*> rows) {
    // Every kart gets its row, in the order the battle left them: the karts still in by their
    // places, then the knocked-out karts, the last to go out first.
    std::vector<const KartElimination*> outs;
    for (const auto& entry : entrants_)
        if (const CheckPointTriggered* kart = entry.get())
            if (const KartElimination* out = KartElimination::Of(kart->gameObject())) outs.push_back(out);
    std::stable_sort(outs.begin(), outs.end(), [](const KartElimination* a, const KartElimination* b) {
        return a->eliminatedAt < b->eliminatedAt;
    });
    auto outOrder = [&](const CarStats& stats) {
        const KartElimination* out = KartElimination::Of(stats.gameObject());
        const auto at = std::find(outs.begin(), outs.end(), out);
        return out && at != outs.end() ? static_cast<int>(at - outs.begin()) + 1 : 0;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const CarStats* a, const CarStats* b) {
        const int outA = outOrder(*a), outB = outOrder(*b);
        if ((outA > 0) != (outB > 0)) return outA == 0;
        if (outA > 0) return outA > outB;
        return a->carCurrentPos < b->carCurrentPos;
    });
    for (CarStats* stats : rows) {
        tw::GameObject* copy = AddResultsRow();
        auto* row = copy ? copy->GetComponent<RankPropertiesWinPannel>() : nullptr;
        if (!row) continue;
        row->SetRankProperties(stats->carCurrentPos, stats->carName, KartModel(*stats), stats->carCurrentPos);
        const int out = outOrder(*stats);
        // The battle is decided when it ends: a player still driving has won it.
        row->SetBattleState(out == 0 && stats->carName == CarStats::kPlayerName, out);
    }
}

void GameManager::SetPositionTextWinPannel(int pos) {
    if (pos >= 1 && pos <= 5) {
        scoreAwarded = kPayByPlace[pos - 1].coins;
        if (tw::Text* text = winPannelPosText.get())
            text->text = std::to_string(pos) + kPayByPlace[pos - 1].suffix;
    }
    if (MainmenuHandler::Mode == 2) {
        // The computer karts still in the arena; a knocked-out kart may still be on screen for a
        // moment, so the count comes from the eliminations, not from what is switched on.
        Mode2Result = std::max(0, KartsStillIn() - 1);
        if (tw::Text* text = posPannelInWin.get()) text->text = std::to_string(pos);
    } else if (tw::Text* text = posPannelInWin.get()) {
        if (tw::Text* big = winPannelPosText.get()) text->text = big->text;
    }
    if (tw::Text* text = scoreLevelText.get()) text->text = std::to_string(scoreAwarded);
    PlayerData::AddCoins(scoreAwarded);
}

void GameManager::AddItemWinPannel() {
    if (vehicleCompletedRace < 0 || vehicleCompletedRace >= static_cast<int>(allCars->size())) return;
    CheckPointTriggered* kart = (*allCars)[vehicleCompletedRace].get();
    CarStats* stats = kart ? kart->stats() : nullptr;
    if (!stats) return;
    tw::GameObject* copy = AddResultsRow();
    if (auto* row = copy ? copy->GetComponent<RankPropertiesWinPannel>() : nullptr)
        row->SetRankProperties(stats->carCurrentPos, stats->carName, KartModel(*stats), std::string(),
                               stats->totalTimeTaken);
}

void GameManager::WinPannelActivate() {
    tw::Time::timeScale = 1.0f;
    for (auto& entry : *allCars)
        if (CheckPointTriggered* kart = entry.get()) kart->gameObject().SetActive(false);
    if (tw::Text* pos = winPannelPosText.get())
        if (auto* animator = pos->GetComponent<tw::Animator>()) animator->SetBool("isWinPannel", true);
    SetActive(winPannel, true);
    resultPanelShown_ = true;
    // A lost battle also ends on this panel: only a win is reported as a completed level.
    OwnAnalytics* analytics = OwnAnalytics::instance.get();
    if (PlayerWon()) {
        AnalyticsEvents::LogEvent("Completed Level" + std::to_string(MainmenuHandler::levelSelected));
        if (analytics) analytics->LevelComplete(MainmenuHandler::levelSelected);
    } else if (analytics) {
        analytics->LevelFail(MainmenuHandler::levelSelected);
    }
}

bool GameManager::PlayerWon() const {
    if (!gameWinCheck || failPanelShown_) return false;
    if (ModeNumber() == 1) return true;
    // The battle is won by still driving when it ends.
    for (const auto& entry : entrants_) {
        const CheckPointTriggered* kart = entry.get();
        const CarStats* stats = kart ? kart->stats() : nullptr;
        if (!stats || stats->carName != CarStats::kPlayerName) continue;
        const tw::CarController* car = kart->car();
        return car && car->enabled();
    }
    return false;
}

void GameManager::DoubleCoinReWardedVideo() {
    if (!GoogleAdMobController::Instance) return;
    GoogleAdMobController::Instance->Option = 3;
    GoogleAdMobController::Instance->ShowRewardedVideoAd();
}

void GameManager::DoubleCoinsRewarded() {
    SetActive(doubleCoinButton, false);
    // One reward per race, however often the ad reports it.
    if (doubleCoinsPaid_) return;
    doubleCoinsPaid_ = true;
    // The base award was paid at the finish, so the reward adds it once more: the race then pays
    // exactly the doubled amount that the panel shows.
    PlayerData::AddCoins(scoreAwarded);
    scoreAwarded *= 2;
    if (tw::Text* text = scoreLevelText.get()) text->text = std::to_string(scoreAwarded);
}

void GameManager::LevelFailed() {
    if (leaving_) return;
    raceDecided_ = true;
    if (SoundsManager::instance) {
        SoundsManager::instance->PlayButtonClickSound();
        SoundsManager::instance->StopAllSounds();
    }
    GameManager* live = Live();
    (live ? live : this)->gameState = GameState::GameLose;
    tw::Time::timeScale = 0.0f;
    SetActive(failePanel, true);
    const bool firstFailure = !failPanelShown_;
    failPanelShown_ = true;
    if (OwnAnalytics* analytics = OwnAnalytics::instance.get(); analytics && firstFailure)
        analytics->LevelFail(MainmenuHandler::levelSelected);
    if (tw::CarController* car = currentKart.get()) car->brakeInput = kHardStop;
}

void GameManager::EliminateLastPlayer() {
    if (RaceSettled() || allCars->size() <= 1) return;
    CheckPointTriggered* last = allCars->back().get();
    CarStats* stats = last ? last->stats() : nullptr;
    if (!stats) return;
    if (stats->carName == CarStats::kPlayerName) {
        // The race is lost from here; the fail panel follows.
        raceDecided_ = true;
        Invoke("LevelFailed", 3.0f);
        StopKart(last->car());
    } else {
        const size_t row = allCars->size() - 1;
        if (row < rankItemGameplay.size())
            if (RankItemGameplay* item = rankItemGameplay[row].get()) item->SetEliminated();
        last->gameObject().SetActive(false);
        allCars->pop_back();
        totalVehicles = static_cast<int>(allCars->size());
    }
    if (std::find(eliminated_.begin(), eliminated_.end(), last->HandleAs<CheckPointTriggered>()) ==
        eliminated_.end())
        eliminated_.push_back(last->HandleAs<CheckPointTriggered>());
    if (tw::Text* text = eliminatorText.get()) {
        text->text = stats->carName + " Eliminated";
        text->gameObject().SetActive(true);
    }
    Invoke("DeactivateEliminatorText", 5.0f);
}

void GameManager::DeactivateEliminatorText() {
    if (tw::Text* text = eliminatorText.get()) text->gameObject().SetActive(false);
}

void GameManager::LeaveRace() {
    // Once the player has chosen to go, nothing in this race counts any more.
    leaving_ = true;
    raceDecided_ = true;
}

void GameManager::NextButton() {
    if (leaving_) return;
    LeaveRace();
    if (notRandom) levelSelectionScreen = true;
    tw::SceneManager::LoadScene("MainMenu");
    SetActive(loadingScreen, true);
    PlayClick();
    tw::Log::Info(std::to_string(tw::PlayerPrefs::GetInt(PrefKeys::RandomLevel)));
}

void GameManager::RestartButton() {
    if (leaving_) return;
    LeaveRace();
    SetActive(pausePannel, false);
    tw::AudioListener::SetPause(false);
    if (ModeNumber() == 2) {
        // The battle reloads behind its loading screen after a few seconds; the race under it
        // stands still meanwhile, so nothing is driven, hit or paid out of sight.
        tw::Time::timeScale = 0.0f;
        SetActive(MulloadingScreen, true);
        StartCoroutine(ReloadAfter(4.0f));
    } else {
        SetActive(loadingScreen, true);
        PlayClick();
        LoadSceneOnRestart();
    }
}

tw::Routine GameManager::ReloadAfter(float realSeconds) {
    co_await tw::WaitForSecondsRealtime{realSeconds};
    LoadSceneOnRestart();
}

// The one place a restart loads the race again, at once or after the battle's wait.
void GameManager::LoadSceneOnRestart() {
    tw::Time::timeScale = 1.0f;
    tw::SceneManager::LoadScene("GamePlay");
}

void GameManager::HomeButton() {
    if (leaving_) return;
    LeaveRace();
    tw::Time::timeScale = 1.0f;
    PlayClick();
    tw::SceneManager::LoadScene("MainMenu");
    SetActive(loadingScreen, true);
}
