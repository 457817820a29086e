/*
 * Turns the level table's enums into text and back through two name arrays, and tests which
 * countries racing and battle levels may use. Both directions read the same arrays, so the name of
 * a valid value parses back to that value. A value out of range gives an empty string, and an
 * unknown name gives nullopt.
 */
#include "race/LevelData.h"

namespace {

// The position is the enum's number, so both must change together: UAE is 2 and reads entry 2.
constexpr std::array<const char*, kCountryCount> kCountryNames = {
    "INDIA", "THAILAND", "UAE", "SOUTHKOREA", "BRAZIL", "US", "THAILANDOPEN", "SOUTHKOREAOPENS", "UAEOPEN"};
constexpr std::array<const char*, kMatchTypeCount> kMatchTypeNames = {
    "Normal", "Time_KnockOut", "Super_Challenge", "Time_Out", "Fuel_Killer", "Multiplayer"};

template <typename Enum, std::size_t N>
const char* NameOf(const std::array<const char*, N>& names, Enum value) {
    const int i = static_cast<int>(value);
    return i >= 0 && i < static_cast<int>(N) ? names[static_cast<std::size_t>(i)] : "";
}

template <typename Enum, std::size_t N>
std::optional<Enum> ValueOf(const std::array<const char*, N>& names, std::string_view name) {
    // The match is exact and case-sensitive: "US" is found at 5 and cast to CountryNames::US,
    // while "us" gives nullopt.
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i]) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace

const char* CountryName(CountryNames country) {
    return NameOf(kCountryNames, country);
}

std::optional<CountryNames> CountryFromName(std::string_view name) {
    return ValueOf<CountryNames>(kCountryNames, name);
}

const char* MatchTypeName(MatchType type) {
    return NameOf(kMatchTypeNames, type);
}

std::optional<MatchType> MatchTypeFromName(std::string_view name) {
    return ValueOf<MatchType>(kMatchTypeNames, name);
}

bool IsRacingCountry(CountryNames country) {
    const int i = static_cast<int>(country);
    return i >= static_cast<int>(CountryNames::INDIA) && i <= static_cast<int>(CountryNames::THAILANDOPEN);
}

bool IsBattleCountry(CountryNames country) {
    return country == CountryNames::THAILANDOPEN || country == CountryNames::SOUTHKOREAOPENS ||
           country == CountryNames::UAEOPEN;
}
