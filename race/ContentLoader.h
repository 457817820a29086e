// Loads and checks the files under content/. Anything wrong in them (a missing or malformed file,
// a missing field, a wrong type, a value out of range, a name that does not exist) throws
// ContentError naming the file and the field; nothing is half-loaded.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "race/LevelData.h"
#include "race/TrackData.h"

struct ContentError : std::runtime_error {
    // what() is "<file>: <field>: <problem>", or "<file>: <problem>" when the file as a whole is bad.
    ContentError(std::string file, std::string field, const std::string& problem);

    std::string file;   // as opened, e.g. "content/levels.json"
    std::string field;  // path of the bad value, e.g. "levelSelectionData[3].totalLaps"; may be empty
};

class ContentLoader {
  public:
    // levels.json: the level table. All records but the last three are racing levels on
    // INDIA..THAILANDOPEN; the last three are battle arenas.
    static GameDataScriptable LoadLevels(const std::string& contentDir);
    // karts.json: the garage in index order.
    static std::vector<KartProperties> LoadKarts(const std::string& contentDir);
    // tracks/<COUNTRY>.json.
    static TrackData LoadTrack(const std::string& contentDir, CountryNames country);
    // settings.json: checked for the keys the game reads, returned whole.
    static nlohmann::json LoadSettings(const std::string& contentDir);
    // How CheckAll found the files sound.
    enum class Check {
        Full,        // every file was read and checked
        Remembered,  // the same files, byte for byte, already passed this same program's check
    };
    // Every file above, and the track of every country the levels name. With passRecord (a file in
    // the player's data directory), a pass is remembered there, keyed on this program's build and
    // the files' contents; while both stay the same, later runs check the level table alone and
    // trust the rest. Anything that differs, or a record that cannot be read, means a full check,
    // so a broken file is reported exactly as without a record. A record that cannot be written
    // only costs the next run a full check.
    static Check CheckAll(const std::string& contentDir, const std::string& passRecord = "");

    static std::string TrackFile(CountryNames country);  // "tracks/<COUNTRY>.json"
    // Any content file as JSON, with the same size limit and error messages as the files above.
    static nlohmann::json ReadFile(const std::string& file);
};
