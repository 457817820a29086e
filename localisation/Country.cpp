/*
 * Converts between a country and its letter by the offset from 'A', which relies on the
 * enumeration running from 0 without gaps.
 */
#include "localisation/Country.h"

std::string CountryLetter(Country country) {
    const int value = static_cast<int>(country);
    if (value < 0 || value >= kCountryValues) return {};
    return std::string(1, static_cast<char>('A' + value));
}

std::optional<Country> CountryFromLetter(const std::string& letter) {
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] >= 'A' + kCountryValues) return std::nullopt;
    return static_cast<Country>(letter[0] - 'A');
}
