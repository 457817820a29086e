/*
 * Reads and writes the player's saved progress straight through PlayerPrefs, with a default
 * supplied at each read. Owned karts live in one string of comma-ended indices, which AddOwnedKart
 * extends and IsKartOwned scans. SelectedOwnedKart puts the stored choice through two checks:
 * range first, by SafeIndex, then ownership.
 */
#include "race/PlayerData.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

using tw::PlayerPrefs;

int PlayerData::TotalScore() {
    return PlayerPrefs::GetInt(PrefKeys::TotalScore, 0);
}
void PlayerData::SetTotalScore(int value) {
    PlayerPrefs::SetInt(PrefKeys::TotalScore, value);
}

int PlayerData::LevelsCompleted() {
    return PlayerPrefs::GetInt(PrefKeys::LevelsCompleted, 0);
}
void PlayerData::SetLevelsCompleted(int value) {
    PlayerPrefs::SetInt(PrefKeys::LevelsCompleted, value);
}

int PlayerData::SoundCheck() {
    return PlayerPrefs::GetInt(PrefKeys::SoundCheck, 1);
}
void PlayerData::SetSoundCheck(int value) {
    PlayerPrefs::SetInt(PrefKeys::SoundCheck, value);
}

int PlayerData::KartSelected() {
    return PlayerPrefs::GetInt(PrefKeys::KartSelected, 0);
}
void PlayerData::SetKartSelected(int value) {
    PlayerPrefs::SetInt(PrefKeys::KartSelected, value);
}

std::string PlayerData::KartUnlocked() {
    // The default "0," makes kart 0 owned in a fresh store.
    return PlayerPrefs::GetString(PrefKeys::KartUnlocked, "0,");
}
void PlayerData::SetKartUnlocked(const std::string& value) {
    PlayerPrefs::SetString(PrefKeys::KartUnlocked, value);
}

bool PlayerData::IsKartOwned(int index) {
    const std::string owned = KartUnlocked();
    const std::string wanted = std::to_string(index);
    size_t start = 0;
    // The piece after the final comma is empty and matches no number: "0,10," yields "0", "10" and
    // "", so asking for 1 finds nothing.
    while (start <= owned.size()) {
        size_t end = owned.find(',', start);
        if (end == std::string::npos) end = owned.size();
        if (owned.compare(start, end - start, wanted) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Relies on the stored list ending in a comma: "0," plus kart 3 gives "0,3,".
void PlayerData::AddOwnedKart(int index) {
    SetKartUnlocked(KartUnlocked() + std::to_string(index) + ",");
}

void PlayerData::AddCoins(int delta) {
    // A hand-edited or long-lived store can sit near the limit; wrapping would turn a fortune
    // into a debt.
    const int64_t sum = static_cast<int64_t>(TotalScore()) + delta;
    SetTotalScore(static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX)));
}

int PlayerData::SafeIndex(int stored, int count, const char* key) {
    // An empty list also ends in 0, so a caller that indexes with the result must hold at least
    // one entry.
    if (count > 0 && stored >= 0 && stored < count) return stored;
    tw::Log::Error(std::string("stored value '") + (key ? key : "?") + "' = " + std::to_string(stored) +
                   " is outside the list of " + std::to_string(count) + " entries; using 0");
    return 0;
}

int PlayerData::SelectedOwnedKart(int count) {
    const int index = SafeIndex(KartSelected(), count, PrefKeys::KartSelected);
    // Kart 0 skips the ownership check because it is the fallback itself.
    if (index != 0 && !IsKartOwned(index)) {
        tw::Log::Error("stored kart " + std::to_string(index) + " is not owned; racing kart 0");
        return 0;
    }
    return index;
}
