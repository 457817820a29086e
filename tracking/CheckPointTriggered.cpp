/*
 * Refreshes a computer kart's place label on trigger entry, reaching the race record through a
 * cached handle.
 */
#include "tracking/CheckPointTriggered.h"

#include "tracking/CarStats.h"
#include "vehicle/CarController.h"

void CheckPointTriggered::OnTriggerEnter(tw::Collider&) {
    const tw::GameObject* kart = thisKart ? thisKart.get() : &gameObject();
    if (kart->CompareTag("Player")) return;
    if (CarStats* s = stats()) s->updateCarPosition();
}

CarStats* CheckPointTriggered::stats() const {
    if (CarStats* s = stats_.get()) return s;
    CarStats* s = GetComponent<CarStats>();
    // Only a found record is cached, so a kart without one is searched again on each call.
    if (s) stats_ = s->HandleAs<CarStats>();
    return s;
}

tw::CarController* CheckPointTriggered::car() const {
    return GetComponent<tw::CarController>();
}
