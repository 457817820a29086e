#pragma once
#include <string>

#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/ui/Widgets.h"

namespace tw {

// The speed dashboard, on GameManager's dashboardCanvas object. Each frame the fuel fill follows
// PlayerVehicle::Active()'s tank over its capacity; while that kart is out of fuel
// (CarController::outOfFuel) and the stored "SoundCheck" is 1 or more the fuel warning plays.
// Warning sounds need nothing but their clip: OutOfTimerCheck and the fuel check start and stop them.
class Dashboard : public Component {
  public:
    Dashboard();

    Handle<GameObject> timerObject;
    Handle<Text> timerText;
    Handle<Animator> animator;
    Handle<AudioSource> warningSound;
    Handle<GameObject> fuelIndicator;
    Handle<Image> fuelFill;
    Handle<AudioSource> fuelWarningSound;

    void TimerDisplayStatus(bool v);
    void SetTimer(const std::string& s);
    void OutOfTimerCheck(bool OutOfTime);
    bool outOfTime() const;

    void Update() override;

  private:
    bool outOfTime_ = false;
};

}  // namespace tw
