#pragma once
#include <memory>
#include <string>

#include "race/LevelData.h"
#include "race/Material.h"

// A shared track material and the picture it takes in each country.
struct RegionMaterialsTextures {
    std::string materialName;  // a label for whoever edits the list
    std::shared_ptr<Material> changeableMaterial;
    std::string india, thailand, brazil, southKorea, uae, us, thailandOPEN;

    // The picture for a country in a racing level and in a battle; nullptr when the country
    // takes none in that mode.
    const std::string* RacingTexture(CountryNames country) const;
    const std::string* BattleTexture(CountryNames country) const;
};
