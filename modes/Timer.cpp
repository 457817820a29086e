/*
 * Passes the pickup's own object and clip to PickupSound, which decides whether it is heard.
 */
#include "modes/Timer.h"

#include "modes/PickupSound.h"

void Timer::PlaySound() {
    PickupSound::Play(gameObject(), pickupClip);
}
