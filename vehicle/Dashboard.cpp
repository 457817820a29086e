/*
 * Feeds a kart's dashboard from two sides. The timer display and its warning change only when one
 * of the three methods bound by name is called, while the fuel gauge and its warning are polled in
 * Update from the active player kart. Each widget is optional, so a missing one is skipped.
 */
#include "vehicle/Dashboard.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "vehicle/CarController.h"
#include "vehicle/PlayerVehicle.h"

namespace tw {
namespace {
bool SoundOn() {
    // A preference never saved counts as on.
    return PlayerPrefs::GetInt("SoundCheck", 1) >= 1;
}
}  // namespace

Dashboard::Dashboard() {
    Bind("TimerDisplayStatus", &Dashboard::TimerDisplayStatus);
    Bind("SetTimer", &Dashboard::SetTimer);
    Bind("OutOfTimerCheck", &Dashboard::OutOfTimerCheck);
}

void Dashboard::TimerDisplayStatus(bool v) {
    if (GameObject* o = timerObject.get()) o->SetActive(v);
}

void Dashboard::SetTimer(const std::string& s) {
    if (Text* t = timerText.get()) t->text = s;
}

void Dashboard::OutOfTimerCheck(bool OutOfTime) {
    outOfTime_ = OutOfTime;
    if (Animator* a = animator.get()) a->SetBool("OutOfTime", OutOfTime);
    AudioSource* sound = warningSound.get();
    if (!sound) return;
    if (OutOfTime) {
        // Repeated calls with true leave a playing warning alone instead of restarting it.
        if (SoundOn() && !sound->isPlaying()) sound->Play();
    } else if (sound->isPlaying()) {
        sound->Stop();
    }
}

bool Dashboard::outOfTime() const {
    return outOfTime_;
}

void Dashboard::Update() {
    CarController* car = PlayerVehicle::Active();
    if (!car) return;
    if (Image* fill = fuelFill.get()) {
        const float capacity = car->fuelTankCapacity;
        const float level = capacity > 0.0f ? car->fuelTank / capacity : 0.0f;
        // 10 litres of 40 shows 0.25; a NaN would pass through the clamp, so it shows empty.
        fill->fillAmount = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    }
    if (AudioSource* warn = fuelWarningSound.get()) {
        // Stays false while fuel consumption is off, even with an empty tank.
        const bool empty = car->outOfFuel();
        if (empty && SoundOn()) {
            if (!warn->isPlaying()) warn->Play();
        } else if (warn->isPlaying()) {
            warn->Stop();
        }
    }
}

}  // namespace tw
