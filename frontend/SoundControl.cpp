/*
 * Keeps the stored sound setting, the drop-down and the listener's volume in step.
 */
#include "frontend/SoundControl.h"

#include "engine/AudioSource.h"
#include "engine/PlayerPrefs.h"

bool SoundControl::StoredSoundOn() {
    // A setting never stored counts as on; a stored value other than 1 counts as off.
    return tw::PlayerPrefs::GetInt(SoundPrefKey, 1) == 1;
}

void SoundControl::ApplyStoredSetting() {
    tw::AudioListener::SetVolume(StoredSoundOn() ? 1.0f : 0.0f);
}

void SoundControl::Start() {
    if (tw::Dropdown* dropdown = soundDropdown.get()) {
        // The callback holds a handle, not this, so it does nothing if the drop-down outlives the
        // control.
        tw::Handle<SoundControl> self = HandleAs<SoundControl>();
        dropdown->onValueChanged.push_back([self](int value) {
            if (SoundControl* control = self.get()) control->ChangeSoundSetting(value);
        });
    }
    InitializeSoundSetting();
}

void SoundControl::InitializeSoundSetting() {
    const bool on = StoredSoundOn();
    // Set without notifying, or showing the setting would run ChangeSoundSetting and store it
    // again.
    if (tw::Dropdown* dropdown = soundDropdown.get()) dropdown->SetValueWithoutNotify(on ? 0 : 1);
    UpdateSound(on);
}

void SoundControl::ChangeSoundSetting(int value) {
    const bool on = value == 0;
    UpdateSound(on);
    tw::PlayerPrefs::SetInt(SoundPrefKey, on ? 1 : 0);
    tw::PlayerPrefs::Save();
}

void SoundControl::UpdateSound(bool soundOn) {
    tw::AudioListener::SetVolume(soundOn ? 1.0f : 0.0f);
}
