#pragma once
#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// The sound on/off setting on the settings panel: entry 0 of the drop-down is on, entry 1 off.
// It sets the listener's master volume and stores the choice under "SoundOn".
class SoundControl : public tw::Component {
  public:
    tw::Handle<tw::Dropdown> soundDropdown;
    static constexpr const char* SoundPrefKey = "SoundOn";

    void Start() override;
    // Sets the master volume to 1 or 0; the setting is not stored.
    void UpdateSound(bool soundOn);

    // Puts the stored setting into effect (the sound player does this when it starts).
    static void ApplyStoredSetting();
    static bool StoredSoundOn();

  private:
    void InitializeSoundSetting();
    void ChangeSoundSetting(int value);
};
