#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "race/LevelData.h"
#include "race/TrackData.h"

// What the race scene is built from: the level list (one shared, editable copy for the whole run),
// the garage and the tracks.
class RaceContent {
  public:
    std::shared_ptr<GameDataScriptable> gameData;
    std::vector<KartProperties> karts;
    // The track of a country; throws ContentError when its file is bad.
    std::function<std::shared_ptr<const TrackData>(CountryNames)> track;
    int computerKarts = 5;

    // Levels and karts at once, each track on first use. Throws ContentError.
    static std::shared_ptr<RaceContent> Load(const std::string& contentDir);
    // Loaded once from RaceOptions::contentDir, and again when that changes.
    static std::shared_ptr<RaceContent> Shared();
    static void ResetShared();
};
