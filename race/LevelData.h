// The level table and garage records that the main menu and the race scene share.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Integer values are stored and compared, so the order is fixed. The names are also the
// text the level list shows as a level's country.
enum class CountryNames {
    INDIA = 0,
    THAILAND,
    UAE,
    SOUTHKOREA,
    BRAZIL,
    US,
    THAILANDOPEN,
    SOUTHKOREAOPENS,
    UAEOPEN
};
inline constexpr int kCountryCount = 9;

enum class MatchType { Normal = 0, Time_KnockOut, Super_Challenge, Time_Out, Fuel_Killer, Multiplayer };
inline constexpr int kMatchTypeCount = 6;

// Names exactly as written in the enumerations; "" for a value outside them.
const char* CountryName(CountryNames country);
std::optional<CountryNames> CountryFromName(std::string_view name);
const char* MatchTypeName(MatchType type);
std::optional<MatchType> MatchTypeFromName(std::string_view name);

// Racing levels run on INDIA..THAILANDOPEN; the battle on THAILANDOPEN, SOUTHKOREAOPENS, UAEOPEN.
bool IsRacingCountry(CountryNames country);
bool IsBattleCountry(CountryNames country);

// The level table's bounds: laps a race may have (a lap takes about a minute), records in the table.
inline constexpr int kMaxLaps = 20;
inline constexpr int kMaxLevels = 200;
// The highest level number: the level list shows a number as two digits.
inline constexpr int kMaxLevelNumber = 99;
// The garage's karts, one for each player kart the race scene builds; "KartSelected" indexes both.
inline constexpr int kPlayerKartCount = 8;
// The slowest top speed and the weakest pull a kart may have and still finish a race of kMaxLaps.
inline constexpr float kMinTopSpeedKmh = 30.0f;
inline constexpr float kMinAcceleration = 1.0f;

struct LevelSelectionData {
    int levelNumber = 0;  // from 1; the record at index i has number i + 1
    std::string shortDescription;
    std::string longDescription;
    int totalLaps = 1;
    CountryNames country = CountryNames::INDIA;
    MatchType matchType = MatchType::Normal;
    // Picture names; empty means the picture is generated from the level's country.
    std::string flagImage;
    std::string mapImage;
};

struct GameDataScriptable {
    std::vector<LevelSelectionData> levelSelectionData;
};

struct KartProperties {
    std::string kartName;
    int price = 0;  // coins
    float topSpeedKmh = 0;
    float acceleration = 0;     // m/s^2 from standstill at full throttle
    float grip = 0;             // tyre friction coefficient (lateral grip in multiples of g)
    float steering = 0;         // full steering lock, degrees
    float fuelCapacity = 0;     // litres; a race starts with a full tank
    float fuelConsumption = 0;  // litres per second at 10000 rpm (the drain scales with rpm)
    std::array<float, 3> color{1.0f, 1.0f, 1.0f};  // body colour, rgb 0..1
};
