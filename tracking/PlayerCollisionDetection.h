#pragma once
#include "engine/Component.h"
#include "engine/ui/Widgets.h"

namespace tw {
class BoxCollider;
class Collider;
}  // namespace tw

// On a box trigger around the player's kart: the player's side of the battle, and the choice of
// result buttons and race display items between the single race and the battle.
class PlayerCollisionDetection : public tw::Component {
  public:
    static tw::Handle<PlayerCollisionDetection> instance;

    int carhealth = 100;
    tw::Handle<tw::GameObject> thisKart;  // the player kart's root
    tw::Handle<tw::Slider> KartHealth;    // range 0..1, full at the start
    tw::Handle<tw::GameObject> restartButton;
    tw::Handle<tw::GameObject> nextBUtton;
    tw::Handle<tw::GameObject> restartButtonSettings;
    tw::Handle<tw::GameObject> nextBUttonMul;
    tw::Handle<tw::GameObject> Position;
    tw::Handle<tw::GameObject> Laps;

    PlayerCollisionDetection();

    void Start() override;
    void OnEnable() override;
    void OnTriggerEnter(tw::Collider& other) override;

    void LevelFailed();

    static void Reset() { instance.reset(); }

  private:
    tw::BoxCollider* Volume() const;
};
