/*
 * Gives a computer kart its name and flag when it starts, and writes the labels floating over it.
 * Each kart looks at the names other karts in the scene have already drawn, so uniqueness builds
 * up as they start one after another. The place label is refreshed only when updateCarPosition is
 * called.
 */
#include "tracking/CarStats.h"

#include <algorithm>

#include "engine/Random.h"
#include "engine/Scene.h"
#include "race/GameManager.h"

namespace {
constexpr int kFlagChoices = 14;
}

const std::vector<std::string>& CarStats::DefaultRandomNames() {
    // Five names, such as Bolt and Orion, appear twice and so are likelier to be drawn; the filter
    // in Start compares text, so one draw takes out both copies.
    static const std::vector<std::string> names = {
        "Ace",     "Blaze",   "Cipher",   "Dusk",    "Echo",    "Fable",   "Ghost",    "Hawk",    "Iris",
        "Jolt",    "Knight",  "Luna",     "Mist",    "Orion",   "Pulse",   "Quake",    "Raven",   "Sage",
        "Titan",   "Valor",   "Wisp",     "Xenon",   "Zen",     "Astra",   "Bolt",     "Cascade", "Drift",
        "Ember",   "Flux",    "Griffin",  "Haze",    "Ivy",     "Jet",     "Kite",     "Lark",    "Myth",
        "Nimbus",  "Onyx",    "Peak",     "Quest",   "Rook",    "Sky",     "Thrive",   "Vortex",  "Wolf",
        "Zephyr",  "Apex",    "Blitz",    "Comet",   "Dawn",    "Enigma",  "Fierce",   "Glimmer", "Horizon",
        "Lumos",   "Nova",    "Prism",    "Radiant", "Seraph",  "Tempest", "Vanguard", "Whisper", "Zenith",
        "Aster",   "Breeze",  "Cyclone",  "Eon",     "Flash",   "Gleam",   "Ignite",   "Juno",    "Lumen",
        "Nebula",  "Phoenix", "Radiance", "Stellar", "Torrent", "Volt",    "Wraith",   "Aurora",  "Bolt",
        "Cyclone", "Dawn",    "Eclipse",  "Flame",   "Glacier", "Hail",    "Inferno",  "Jade",    "Karma",
        "Lunar",   "Matrix",  "Nebula",   "Orion"};
    return names;
}

void CarStats::Start() {
    // The player's record keeps its name, flag and label untouched.
    if (carName == kPlayerName) return;
    // Names already taken in this race are left out of the draw, so the position list and the
    // knockout notices never show two drivers of the same name; only a pool too small for the
    // field draws from all of it again.
    std::vector<std::string> taken;
    // Karts that have not drawn yet are skipped, since their carName is not a drawn name.
    for (const CarStats* other : gameObject().scene().FindObjectsOfType<CarStats>())
        if (other != this && other->nameDrawn_) taken.push_back(other->carName);
    // Points into randomNames, which must not change until the pick is copied below.
    std::vector<const std::string*> free;
    for (const std::string& name : randomNames)
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) free.push_back(&name);
    if (free.empty())
        for (const std::string& name : randomNames) free.push_back(&name);
    const int index = tw::Random::Range(0, static_cast<int>(free.size()));
    const int flag = tw::Random::Range(0, kFlagChoices);
    const std::vector<std::string>* flags = GameManager::MenuFlags();
    // Flags may repeat between karts, and a draw past the end of the menu list leaves the image as
    // it was.
    if (flags && flag < static_cast<int>(flags->size()))
        if (tw::Image* image = FlagPlayer.get()) image->sprite = (*flags)[flag];
    // With randomNames empty the index is never used, and the label shows the existing carName.
    if (!free.empty()) {
        carName = *free[index];
        nameDrawn_ = true;
    }
    if (tw::TextMesh* label = nameText.get()) label->text = carName;
}

void CarStats::updateCarPosition() {
    // Places count from 0, so the leader's 0 reads "1".
    if (tw::TextMesh* label = CarPosition.get()) label->text = std::to_string(carCurrentPos + 1);
}
