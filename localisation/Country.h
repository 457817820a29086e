#pragma once
#include <optional>
#include <string>

// The country a build's art is dressed for. Independent of the race tracks' countries: which
// country each letter stands for is decided by the content.
enum class Country { A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6, H = 7 };

inline constexpr int kCountryValues = 8;

// "A".."H"; empty for a value outside the enumeration.
std::string CountryLetter(Country country);
// The value a letter names; nothing for any other text.
std::optional<Country> CountryFromLetter(const std::string& letter);
