#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

namespace tw {
class BoxCollider;
class Collider;
}  // namespace tw
class BlastEffect;
class GameManager;

// On a box trigger around every computer kart: the battle's damage and elimination rules. In a
// single race it switches its trigger off and stays inert.
class CollisionDetection : public tw::Component {
  public:
    int carhealth = 100;
    tw::Handle<tw::GameObject> finishoff;  // the checkpoint found when enabled
    tw::Handle<tw::GameObject> thisKart;   // the kart's root
    tw::Handle<tw::Image> KartHealth;      // the health bar, drawn filled to a fraction
    tw::Handle<BlastEffect> blast;

    CollisionDetection();

    void OnEnable() override;
    void OnTriggerEnter(tw::Collider& other) override;

    void KartOFF();
    void LevelFinish();

    // Forgets which race has counted its battle win (tests).
    static void Reset();

  private:
    tw::BoxCollider* Volume() const;
    void Damage(int points, float fraction, const char* separator);
    void Eliminate(GameManager& gm);
    void CheckBattleWon(GameManager& gm);

    // The race whose battle win has been counted: one win per race however many times
    // LevelFinish runs.
    static std::weak_ptr<tw::Component> winCountedFor_;
};
