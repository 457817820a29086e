/*
 * Picks the picture path of one material by country, with one switch for racing levels and one for
 * battles. Battles accept only the three open countries and reuse the uae, southKorea and thailand
 * pictures. The result points into this struct, so it is valid only while the entry stays in
 * place.
 */
#include "race/RegionMaterialsTextures.h"

const std::string* RegionMaterialsTextures::RacingTexture(CountryNames country) const {
    switch (country) {
        case CountryNames::INDIA:
            return &india;
        case CountryNames::THAILAND:
            return &thailand;
        case CountryNames::UAE:
            return &uae;
        case CountryNames::SOUTHKOREA:
            return &southKorea;
        case CountryNames::BRAZIL:
            return &brazil;
        case CountryNames::US:
            return &us;
        // The open circuit wears the Thai pictures; thailandOPEN is kept for the editors only.
        case CountryNames::THAILANDOPEN:
            return &thailand;
        default:
            return nullptr;
    }
}

const std::string* RegionMaterialsTextures::BattleTexture(CountryNames country) const {
    switch (country) {
        case CountryNames::UAEOPEN:
            return &uae;
        case CountryNames::SOUTHKOREAOPENS:
            return &southKorea;
        case CountryNames::THAILANDOPEN:
            return &thailand;
        default:
            return nullptr;
    }
}
