#include "tracking/CollisionDetection.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/ResetRegistry.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "modes/KartElimination.h"
#include "race/GameManager.h"
#include "race/PlayerData.h"
#include "tracking/BlastEffect.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointChecker.h"
#include "tracking/CheckPointTriggered.h"
#include "tracking/PlayerCollisionDetection.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"

std::weak_ptr<tw::Component> CollisionDetection::winCountedFor_;

namespace {
constexpr int kPlayerHitPoints = 20;
constexpr float kPlayerHitBar = 0.2f;
constexpr int kKartHitPoints = 10;
constexpr float kKartHitBar = 0.1f;
// The battle is won once at most this many karts are left, the player's included.
constexpr int kKartsLeftToWin = 2;
// The player still counts as alive at this health-bar value, compared in double precision.
constexpr double kPlayerAliveBar = 0.05;
constexpr float kSwitchOffDelay = 4.0f;
constexpr float kWinDelay = 1.5f;
constexpr const char* kFinishCheckpointName = "FinishPoint";

// A statistic that has reached the 32-bit limit stays there, as coins do, instead of wrapping.
int AddToStatistic(const char* key, int amount) {
    const long long sum = static_cast<long long>(tw::PlayerPrefs::GetInt(key)) + amount;
    const int value = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    tw::PlayerPrefs::SetInt(key, value);
    return value;
}

CarStats* StatsOf(const tw::Handle<tw::GameObject>& kart, const tw::Component& fallback) {
    if (tw::GameObject* k = kart.get()) return k->GetComponent<CarStats>();
    return fallback.gameObject().GetComponentInParent<CarStats>();
}

bool PlayerStillIn() {
    PlayerCollisionDetection* player = PlayerCollisionDetection::instance.get();
    const tw::Slider* health = player ? player->KartHealth.get() : nullptr;
    return health && static_cast<double>(health->value()) >= kPlayerAliveBar;
}
}  // namespace

CollisionDetection::CollisionDetection() {
    Bind("KartOFF", &CollisionDetection::KartOFF);
    Bind("LevelFinish", &CollisionDetection::LevelFinish);
}

void CollisionDetection::Reset() {
    winCountedFor_.reset();
}

tw::BoxCollider* CollisionDetection::Volume() const {
    for (auto* box : gameObject().GetComponents<tw::BoxCollider>())
        if (box->isTrigger) return box;
    return nullptr;
}

void CollisionDetection::OnEnable() {
    if (GameManager::ModeNumber() == 2) {
        // No laps in the battle: the finish line goes, and this kart's checkpoints no longer count.
        auto* checkpoint = gameObject().scene().FindObjectOfType<CheckPointChecker>();
        finishoff = checkpoint ? checkpoint->gameObject().handle() : tw::Handle<tw::GameObject>();
        if (checkpoint && checkpoint->gameObject().name == kFinishCheckpointName)
            checkpoint->gameObject().SetActive(false);
        if (tw::GameObject* kart = thisKart.get())
            if (auto* counter = kart->GetComponent<CheckPointTriggered>()) counter->SetEnabled(false);
    } else {
        if (tw::BoxCollider* volume = Volume()) volume->SetEnabled(false);
        if (tw::Image* bar = KartHealth.get()) bar->gameObject().SetActive(false);
    }
    if (CarStats* stats = StatsOf(thisKart, *this)) carhealth = stats->carHealth;
    if (tw::Image* bar = KartHealth.get()) bar->fillAmount = 1.0f;
}

void CollisionDetection::OnTriggerEnter(tw::Collider& other) {
    // Entries are reported after the physics step; once this kart is out, later reports of the
    // same step must not count.
    tw::BoxCollider* volume = Volume();
    if (!volume || !volume->enabled()) return;
    GameManager* gm = GameManager::Live();
    // A decided battle stays decided: no later bump changes health, place or result.
    if (!gm || gm->RaceSettled()) return;

    tw::GameObject& hit = other.gameObject();
    const tw::GameObject* kart = thisKart.get();
    if (hit.CompareTag("Player"))
        Damage(kPlayerHitPoints, kPlayerHitBar, " ");
    else if (hit.CompareTag("Cars") && (!kart || hit.name != kart->name))
        Damage(kKartHitPoints, kKartHitBar, " ENEMYHIT ");

    const tw::Image* bar = KartHealth.get();
    if (bar && bar->fillAmount <= 0.0f) Eliminate(*gm);
    CheckBattleWon(*gm);
}

void CollisionDetection::Damage(int points, float fraction, const char* separator) {
    carhealth -= points;
    if (tw::Image* bar = KartHealth.get())
        bar->fillAmount = std::clamp(bar->fillAmount - fraction, 0.0f, 1.0f);
    const tw::GameObject* kart = thisKart.get();
    tw::Log::Info((kart ? kart->name : gameObject().name) + separator + std::to_string(carhealth));
    if (CarStats* stats = StatsOf(thisKart, *this)) stats->carHealth = carhealth;
}

void CollisionDetection::Eliminate(GameManager& gm) {
    gm.eliminatedKarts -= 1;
    if (tw::BoxCollider* volume = Volume()) volume->SetEnabled(false);
    if (tw::GameObject* kart = thisKart.get()) {
        if (auto* driver = kart->GetComponent<tw::AIDriver>()) driver->SetEnabled(false);
        if (auto* car = kart->GetComponent<tw::CarController>()) car->SetEnabled(false);
        KartElimination::Record(*kart);
    }
    // Its place is settled as it goes out: behind every kart still in the arena.
    if (CarStats* stats = StatsOf(thisKart, *this)) stats->carCurrentPos = gm.KartsStillIn();
    if (BlastEffect* effect = blast.get()) effect->Play();
    if (tw::AudioSource* sound = gm.ExplosionSound.get()) sound->Play();
    Invoke("KartOFF", kSwitchOffDelay);
    tw::Log::Info("Eliminated Cart Position " + std::to_string(gm.eliminatedKarts));
}

void CollisionDetection::CheckBattleWon(GameManager& gm) {
    if (gm.eliminatedKarts > kKartsLeftToWin || !PlayerStillIn()) return;
    tw::Log::Info("Eliminated Cars " + std::to_string(gm.eliminatedKarts));
    // The player has won: first place, and the computer karts still driving follow by health.
    PlayerCollisionDetection* player = PlayerCollisionDetection::instance.get();
    CarStats* winner = StatsOf(player->thisKart, *player);
    if (winner) winner->carCurrentPos = 0;
    std::vector<CarStats*> left;
    for (const auto& entry : *gm.allCars)
        if (CheckPointTriggered* kart = entry.get())
            if (CarStats* stats = kart->stats();
                stats && stats != winner && !KartElimination::Of(kart->gameObject()))
                left.push_back(stats);
    for (CarStats* me : left)
        me->carCurrentPos =
            1 + static_cast<int>(std::count_if(left.begin(), left.end(), [&](const CarStats* o) {
                return o->carHealth > me->carHealth;
            }));
    gm.SettleRace();
    Invoke("LevelFinish", kWinDelay);
}

void CollisionDetection::KartOFF() {
    if (tw::GameObject* kart = thisKart.get()) kart->SetActive(false);
}

void CollisionDetection::LevelFinish() {
    GameManager* gm = GameManager::Live();
    if (!gm) return;
    tw::Log::Info("LevelPhinsih" + std::to_string(gm->eliminatedKarts));
    // Knocked out while the finish was pending: the battle is lost, and the player's own
    // elimination ends it. Counting a win here would store a win for a lost battle.
    if (!PlayerStillIn()) return;
    // Leaving the race before the finish came leaves nothing behind.
    if (gm->leaving()) return;
    // The win counts once per race, whatever schedules the finish.
    const bool counted = winCountedFor_.lock().get() == gm;
    if (!counted) {
        winCountedFor_ = gm->weak_from_this();
        AddToStatistic(PrefKeys::MultiplayerGamesWon, 1);
        const int enemies = AddToStatistic(PrefKeys::EnemiesEliminated, gm->ComputerKartsOut());
        tw::Log::Info(std::to_string(enemies));
    }
    gm->gameState = GameState::GameWin;
    gm->GameWin();
}

TW_REGISTER_RESET(CollisionDetection::Reset);
