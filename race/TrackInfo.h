#pragma once
#include "race/LevelData.h"
#include "race/ObjectTemplate.h"

// A country and the template of its whole track (the root carries a LevelManager).
struct TrackInfo {
    CountryNames country = CountryNames::INDIA;
    ObjectTemplate track;
};
