/*
 * Fills the name, flag and avatar from the stored profile when enabled, then refreshes the speed
 * readout each frame from the active player car. Widgets whose handle is empty are skipped.
 */
#include "race/SetCarSpeedText.h"

#include <cmath>

#include "engine/PlayerPrefs.h"
#include "frontend/PlayerName.h"
#include "frontend/ProfilePictures.h"
#include "race/GameManager.h"
#include "race/PlayerData.h"
#include "vehicle/CarController.h"
#include "vehicle/PlayerVehicle.h"

void SetCarSpeedText::OnEnable() {
    const std::string name = PlayerName::Stored();
    if (tw::TextMesh* label = Username.get()) {
        // With no stored name the label keeps the text it was built with.
        if (!name.empty()) label->text = name;
        label->characterSize = 0.24f;
    }
    const std::vector<std::string>* flags = GameManager::MenuFlags();
    tw::Image* flag = PlayerFlag.get();
    // The emptiness test has to come before SafeIndex, which returns 0 even for an empty list.
    if (flags && !flags->empty() && flag) {
        const int index = PlayerData::SafeIndex(tw::PlayerPrefs::GetInt(PrefKeys::Flags),
                                                static_cast<int>(flags->size()), PrefKeys::Flags);
        flag->sprite = (*flags)[index];
    }
    if (tw::Image* avatar = PlayerAvatar.get()) {
        const std::vector<std::string> avatars = ProfilePictures::Avatars();
        const int index = PlayerData::SafeIndex(tw::PlayerPrefs::GetInt(PrefKeys::SelectedAvatar),
                                                static_cast<int>(avatars.size()), PrefKeys::SelectedAvatar);
        avatar->sprite = avatars[static_cast<size_t>(index)];
    }
}

void SetCarSpeedText::Update() {
    const tw::CarController* car = tw::PlayerVehicle::Active();
    if (!car) return;
    // Rounded to the nearest whole number, so 99.6 shows as 100.
    const std::string speed = std::to_string(std::lround(car->speed()));
    if (tw::TextMesh* text = carSpeed.get()) text->text = speed;
    if (tw::Text* text = CarSpeed1.get()) text->text = speed;
}
