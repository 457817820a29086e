/*
 * Loads the race's levels and karts at once and its tracks on demand, and hands every caller of
 * Shared() the same copy. That copy and the folder it came from are kept together, so a different
 * folder or a reset leads to a new load.
 */
#include "scenes/RaceContent.h"

#include "engine/ResetRegistry.h"
#include "race/ContentLoader.h"
#include "race/RaceOptions.h"

namespace {
std::shared_ptr<RaceContent> g_shared;
std::string g_sharedDir;
}  // namespace

std::shared_ptr<RaceContent> RaceContent::Load(const std::string& contentDir) {
    auto content = std::make_shared<RaceContent>();
    content->gameData = std::make_shared<GameDataScriptable>(ContentLoader::LoadLevels(contentDir));
    content->karts = ContentLoader::LoadKarts(contentDir);
    // The lambda owns the cache, so copies of track share it. A load that throws stores nothing,
    // and the next call tries again.
    auto cache = std::make_shared<std::map<CountryNames, std::shared_ptr<const TrackData>>>();
    content->track = [cache, contentDir](CountryNames country) {
        auto it = cache->find(country);
        if (it != cache->end()) return it->second;
        auto data = std::make_shared<const TrackData>(ContentLoader::LoadTrack(contentDir, country));
        cache->emplace(country, data);
        return data;
    };
    return content;
}

std::shared_ptr<RaceContent> RaceContent::Shared() {
    if (!g_shared || g_sharedDir != RaceOptions::contentDir) {
        g_shared = Load(RaceOptions::contentDir);
        g_sharedDir = RaceOptions::contentDir;
    }
    return g_shared;
}

void RaceContent::ResetShared() {
    g_shared.reset();
    g_sharedDir.clear();
}

TW_REGISTER_RESET(RaceContent::ResetShared);
