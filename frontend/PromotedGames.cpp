/*
 * Reads the promoted games out of the settings, skipping bad entries instead of failing the whole
 * list.
 */
#include "frontend/PromotedGames.h"

#include "engine/Log.h"

namespace {
// A missing key and a value that is not text both give an empty string, so a number as link does
// not throw.
std::string TextOr(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::vector<PromotedGame> PromotedGames::FromSettings(const nlohmann::json& settings) {
    std::vector<PromotedGame> games;
    if (!settings.is_object()) return games;
    auto list = settings.find("promotedGames");
    if (list == settings.end() || !list->is_array()) return games;
    for (const nlohmann::json& entry : *list) {
        if (!entry.is_object() || TextOr(entry, "name").empty()) {
            tw::Log::Error("promoted games: an entry without a name is left out");
            continue;
        }
        // Link and picture may be empty here.
        games.push_back({TextOr(entry, "name"), TextOr(entry, "link"), TextOr(entry, "picture")});
    }
    return games;
}
