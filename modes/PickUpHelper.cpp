#include "modes/PickUpHelper.h"

#include "engine/ResetRegistry.h"
#include "engine/physics/Collider.h"
#include "modes/Fuel.h"
#include "modes/IPickup.h"
#include "modes/Timer.h"
#include "race/GameManager.h"
#include "vehicle/CarController.h"

TimerEvent PickUpHelper::timer;

void PickUpHelper::Start() {
    auto* car = GetComponent<tw::CarController>();
    kartController = car ? car->HandleAs<tw::CarController>() : tw::Handle<tw::CarController>();
}

void PickUpHelper::OnTriggerEnter(tw::Collider& other) {
    tw::GameObject& object = other.gameObject();
    // Contacts of one physics step are reported after it, so a pickup switched off by an earlier
    // report of the same step must not be collected again.
    if (!object.activeInHierarchy() || !other.enabled()) return;
    auto* pickup = object.GetComponent<IPickup>();
    if (!pickup) return;

    collidedObj = object.handle();
    pickup->PlaySound();
    if (auto* fuel = dynamic_cast<Fuel*>(pickup)) {
        // No upper limit here: the car's next fuel step brings the tank back to its capacity.
        if (tw::CarController* car = kartController.get()) car->fuelTank += fuel->GetValue();
    } else if (auto* time = dynamic_cast<Timer*>(pickup)) {
        if (timer.HasSubscribers()) timer.Raise(time->GetValue());
    }
    object.SetActive(false);
    if (GameManager* gm = GameManager::Live()) gm->AddTimerAnim();
}

TW_REGISTER_RESET(PickUpHelper::Reset);
