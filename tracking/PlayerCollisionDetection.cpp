#include "tracking/PlayerCollisionDetection.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "modes/KartElimination.h"
#include "race/GameManager.h"
#include "tracking/CarStats.h"
#include "vehicle/CarController.h"

tw::Handle<PlayerCollisionDetection> PlayerCollisionDetection::instance;

namespace {
constexpr int kHitPoints = 5;
constexpr float kHitBar = 0.05f;
// Below this health-bar value, compared in double precision, the player is out.
constexpr double kAliveBar = 0.05;
constexpr float kResultDelay = 1.0f;
constexpr int kMostKarts = 6;  // an arena holds the player and five computer karts

void Show(const tw::Handle<tw::GameObject>& object, bool shown) {
    if (tw::GameObject* o = object.get()) o->SetActive(shown);
}

CarStats* StatsOf(const tw::Handle<tw::GameObject>& kart, const tw::Component& fallback) {
    if (tw::GameObject* k = kart.get()) return k->GetComponent<CarStats>();
    return fallback.gameObject().GetComponentInParent<CarStats>();
}
}  // namespace

PlayerCollisionDetection::PlayerCollisionDetection() {
    Bind("LevelFailed", &PlayerCollisionDetection::LevelFailed);
}

tw::BoxCollider* PlayerCollisionDetection::Volume() const {
    for (auto* box : gameObject().GetComponents<tw::BoxCollider>())
        if (box->isTrigger) return box;
    return nullptr;
}

void PlayerCollisionDetection::Start() {
    if (!instance) instance = HandleAs<PlayerCollisionDetection>();
}

void PlayerCollisionDetection::OnEnable() {
    // Held in place until the start sequence releases the player's karts.
    if (tw::GameObject* kart = thisKart.get())
        if (auto* body = kart->GetComponent<tw::Rigidbody>()) body->SetKinematic(true);
    if (GameManager::ModeNumber() != 2) {
        if (tw::BoxCollider* volume = Volume()) volume->SetEnabled(false);
        Show(restartButton, true);
        Show(restartButtonSettings, true);
        Show(nextBUtton, true);
        return;
    }
    if (tw::Slider* bar = KartHealth.get())
        if (tw::GameObject* holder = bar->gameObject().parent()) holder->SetActive(true);
    if (CarStats* stats = StatsOf(thisKart, *this)) carhealth = stats->carHealth;
    Show(nextBUttonMul, true);
    Show(Position, false);
    Show(Laps, false);
}

void PlayerCollisionDetection::OnTriggerEnter(tw::Collider& other) {
    if (!other.gameObject().CompareTag("Cars")) return;
    // Entries are reported after the physics step; once the player is out, later reports of the
    // same step must not count.
    tw::BoxCollider* volume = Volume();
    if (!volume || !volume->enabled()) return;
    GameManager* gm = GameManager::Live();
    // A decided battle stays decided: a won battle cannot be lost by bumps after the win.
    if (gm && gm->RaceSettled()) return;

    carhealth -= kHitPoints;
    const tw::GameObject* kart = thisKart.get();
    tw::Log::Info((kart ? kart->name : gameObject().name) + " " + std::to_string(carhealth));
    tw::Slider* bar = KartHealth.get();
    if (bar) bar->SetValue(bar->value() - kHitBar);
    if (CarStats* stats = StatsOf(thisKart, *this)) stats->carHealth = carhealth;

    if (!bar || static_cast<double>(bar->value()) >= kAliveBar) return;
    volume->SetEnabled(false);
    if (tw::GameObject* k = thisKart.get()) {
        if (auto* car = k->GetComponent<tw::CarController>()) car->SetEnabled(false);
        KartElimination::Record(*k);
    }
    if (gm) {
        gm->eliminatedKarts -= 1;
        // Knocked out: placed behind every kart still in the arena, as they stand right now.
        const int total = std::max(1, static_cast<int>(gm->allCars->size()));
        if (CarStats* stats = StatsOf(thisKart, *this))
            stats->carCurrentPos = std::clamp(gm->KartsStillIn(), 0, std::min(total, kMostKarts) - 1);
        gm->SettleRace();
    }
    Invoke("LevelFailed", kResultDelay);
}

void PlayerCollisionDetection::LevelFailed() {
    GameManager* gm = GameManager::Live();
    if (!gm) return;
    tw::Log::Info("PlayerKart POsition" + std::to_string(gm->eliminatedKarts));
    // The place was settled at the knock-out.
    if (gm->leaving()) return;
    gm->gameState = GameState::GameLose;
    gm->GameWin();
}

TW_REGISTER_RESET(PlayerCollisionDetection::Reset);
