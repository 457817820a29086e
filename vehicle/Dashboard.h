#pragma once
#include <string>

#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/ui/Widgets.h"

namespace tw {

// The speed dashboard, on GameManager's dashboardCanvas object. Each frame the fuel fill follows
// PlayerVehicle::Active(); an empty tank plays the fuel warning when sound is on ("SoundCheck").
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
