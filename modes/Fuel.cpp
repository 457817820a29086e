/*
 * Passes the can's own object and clip to PickupSound, which decides whether it is heard.
 */
#include "modes/Fuel.h"

#include "modes/PickupSound.h"

void Fuel::PlaySound() {
    PickupSound::Play(gameObject(), pickupClip);
}
