#include "tracking/CarStats.h"

#include "engine/Random.h"
#include "race/GameManager.h"

namespace {
constexpr int kFlagChoices = 14;
}

const std::vector<std::string>& CarStats::DefaultRandomNames() {
    static const std::vector<std::string> names = {
        "Ace",     "Blaze",   "Cipher",   "Dusk",    "Echo",    "Fable",   "Ghost",    "Hawk",     "Iris",
        "Jolt",    "Knight",  "Luna",     "Mist",    "Orion",   "Pulse",   "Quake",    "Raven",    "Sage",
        "Titan",   "Valor",   "Wisp",     "Xenon",   "Zen",     "Astra",   "Bolt",     "Cascade",  "Drift",
        "Ember",   "Flux",    "Griffin",  "Haze",    "Ivy",     "Jet",     "Kite",     "Lark",     "Myth",
        "Nimbus",  "Onyx",    "Peak",     "Quest",   "Rook",    "Sky",     "Thrive",   "Vortex",   "Wolf",
        "Zephyr",  "Apex",    "Blitz",    "Comet",   "Dawn",    "Enigma",  "Fierce",   "Glimmer",  "Horizon",
        "Lumos",   "Nova",    "Prism",    "Radiant", "Seraph",  "Tempest", "Vanguard", "Whisper",  "Zenith",
        "Aster",   "Breeze",  "Cyclone",  "Eon",     "Flash",   "Gleam",   "Ignite",   "Juno",     "Lumen",
        "Nebula",  "Phoenix", "Radiance", "Stellar", "Torrent", "Volt",    "Wraith",   "Aurora",   "Bolt",
        "Cyclone", "Dawn",    "Eclipse",  "Flame",   "Glacier", "Hail",    "Inferno",  "Jade",     "Karma",
        "Lunar",   "Matrix",  "Nebula",   "Orion"};
    return names;
}

void CarStats::Start() {
    if (carName == kPlayerName) return;
    const int index = tw::Random::Range(0, static_cast<int>(randomNames.size()));
    const int flag = tw::Random::Range(0, kFlagChoices);
    const std::vector<std::string>* flags = GameManager::MenuFlags();
    if (flags && flag < static_cast<int>(flags->size()))
        if (tw::Image* image = FlagPlayer.get()) image->sprite = (*flags)[flag];
    if (!randomNames.empty()) carName = randomNames[index];
    if (tw::TextMesh* label = nameText.get()) label->text = carName;
}

void CarStats::updateCarPosition() {
    if (tw::TextMesh* label = CarPosition.get()) label->text = std::to_string(carCurrentPos + 1);
}
