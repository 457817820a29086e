/*
 * Reads the sound setting at each call, and an object without an AudioSource stays silent.
 */
#include "modes/PickupSound.h"

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "race/PlayerData.h"

void PickupSound::Play(tw::GameObject& pickup, const std::string& clip) {
    if (PlayerData::SoundCheck() <= 0) return;
    if (auto* source = pickup.GetComponent<tw::AudioSource>()) source->PlayOneShot(clip);
}
