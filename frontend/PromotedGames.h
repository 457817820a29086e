#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One of the maker's other games, as the content settings list it under "promotedGames".
struct PromotedGame {
    std::string name;
    std::string link;
    std::string picture;
};

class PromotedGames {
  public:
    PromotedGames() = delete;

    // The settings' "promotedGames" entries in order; an entry without a text name is left out
    // with an error line, and a missing list gives none.
    static std::vector<PromotedGame> FromSettings(const nlohmann::json& settings);
};
