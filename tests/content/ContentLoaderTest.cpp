// Broken content must stop the game with a message naming the file and the field.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "race/ContentLoader.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A small content folder that passes every check; each case breaks one thing in it.
const char* kLevels = R"({"levelSelectionData": [
  {"levelNumber": 1, "shortDescription": "Sprint", "longDescription": "One lap.", "totalLaps": 2,
   "country": "INDIA", "matchType": "Time_Out"},
  {"levelNumber": 2, "shortDescription": "A", "longDescription": "Battle.", "totalLaps": 1,
   "country": "THAILANDOPEN", "matchType": "Normal", "flagImage": "flag_th", "mapImage": ""},
  {"levelNumber": 3, "shortDescription": "B", "longDescription": "Battle.", "totalLaps": 1,
   "country": "SOUTHKOREAOPENS", "matchType": "Normal"},
  {"levelNumber": 4, "shortDescription": "C", "longDescription": "Battle.", "totalLaps": 1,
   "country": "UAEOPEN", "matchType": "Normal"}]})";

// The numbers sit inside the loader's limits, such as 90 within 30 to 400 for topSpeedKmh, so a
// case that changes one of them meets no second error here.
const char* kKarts = R"({"karts": [
  {"kartName": "Starter", "price": 0, "topSpeedKmh": 90, "acceleration": 5, "grip": 1, "steering": 30,
   "fuelCapacity": 10, "fuelConsumption": 0.3, "color": [1, 0, 0]}]})";

// Written to disk verbatim by the ContentDir constructor. TheSettingsRewrittenTheSame writes this
// same text again and counts on the bytes being identical.
const char* kSettings = R"({
  "adUnitIds": {"appId": "a", "banner": "b", "rectBanner": "c", "interstitial": "d",
                "dynamicInterstitial": "e", "rewarded": "f", "appOpen": "g"},
  "testAds": true, "deviceBlockList": ["X1"],
  "links": {"rateUs": "https://a.example", "moreGames": "https://b.example",
            "privacyPolicy": "https://c.example", "youtube": "https://d.example",
            "instagram": "https://e.example", "facebook": "https://f.example"},
  "notifications": {"reminderTitle": "T", "reminderTexts": ["r"], "pushTitle": "P", "pushMessages": ["m"]},
  "promotedGames": [{"name": "G", "link": "https://g.example", "picture": ""}]})";

// A square loop 100 m across; the outer wall clockwise, the inner one counter-clockwise.
const char* kTrack = R"({
  "country": "INDIA", "displayName": "Test Square", "isArena": false, "width": 12,
  "palette": {"ground": [0.5, 0.5, 0.5], "road": [0.2, 0.2, 0.2], "kerb": [1, 0, 0], "verge": [0, 1, 0],
              "sky": [0, 0, 1], "fog": [1, 1, 1], "accent": [1, 1, 0]},
  "centerLine": [[0, -50], [50, -50], [50, 50], [-50, 50], [-50, -50]],
  "checkpoints": [{"position": [50, 50], "heading": 270, "width": 18},
                  {"position": [0, -50], "heading": 90, "width": 18}],
  "spawnPoints": [{"position": [-5, -48], "heading": 90}, {"position": [-8, -52], "heading": 90}],
  "route": [[0, -50], [25, -50], [50, -50], [50, -25], [50, 0], [50, 25], [50, 50], [25, 50], [0, 50],
            [-25, 50], [-50, 50], [-50, 25], [-50, 0], [-50, -25], [-50, -50], [-25, -50]],
  "timePickups": [{"position": [20, -50], "value": 5}],
  "fuelPickups": [{"position": [50, 0], "value": 2.5}],
  "barriers": [{"name": "Tires_01", "position": [58, 58], "size": [1.2, 3], "heading": 45}],
  "walls": [{"side": "outer", "points": [[-59, -59], [-59, 59], [59, 59], [59, -59]]},
            {"side": "inner", "points": [[-41, -41], [41, -41], [41, 41], [-41, 41]]}],
  "finishPoint": [0, -50],
  "finishEffects": [{"kind": "smoke", "position": [0, -60]}, {"kind": "graffiti", "position": [0, -40]}],
  "scenery": [{"kind": "temple", "position": [0, 0], "heading": 0, "scale": 1.2}]})";

// These are the countries kLevels names. The check reads the track of each level, so leaving one
// out would make the valid folder fail with "cannot open".
const char* kTracked[] = {"INDIA", "THAILANDOPEN", "SOUTHKOREAOPENS", "UAEOPEN"};

// A valid content folder on disk that lives as long as the object. The destructor deletes the
// folder, so pass this by reference: a copy going out of scope would remove the files under the
// original.
class ContentDir {
  public:
    // Must run inside a test body, because current_test_info() is null when no test is running.
    ContentDir() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // For a parameterised test this gives a name such as
        // Cases/BrokenContent_ThrowsContentErrorNamingFileAndField/MissingFile.
        std::string name = std::string(test->test_suite_name()) + "_" + test->name();
        for (char& c : name) {
            // A slash left in the name would be taken as a path separator and turn one folder name
            // into nested folders.
            if (c == '/') c = '_';
        }
        // The process id keeps test processes running at the same time apart, and the test name
        // keeps the tests of one process apart.
        root_ = fs::temp_directory_path() / ("tw_content_" + std::to_string(getpid()) + "_" + name);
        // A process that died before its destructor ran may have left a folder under the same
        // name; its old files must not mix with the new ones.
        fs::remove_all(root_);
        // Makes the root and tracks/ in one call. It has to come before the writes, since an
        // ofstream does not create missing folders.
        fs::create_directories(root_ / "tracks");
        Write("levels.json", kLevels);
        // One garage kart for each player kart, the first as written and the rest its copies.
        json karts = json::parse(kKarts);
        // Starts at 1 because kKarts already supplies the first kart, so the file ends up with
        // kPlayerKartCount records, the exact number the check demands.
        for (int i = 1; i < kPlayerKartCount; ++i) {
            // This is a copy of the first record, not a reference to it, so the new name and price
            // leave "Starter" at price 0 unchanged.
            json kart = karts["karts"][0];
            kart["kartName"] = "Kart " + std::to_string(i);
            kart["price"] = 1000 * i;
            karts["karts"].push_back(kart);
        }
        Write("karts.json", karts.dump());
        Write("settings.json", kSettings);
        // The four files share one road and differ in country and, for the arenas, in spawn
        // points. The country inside must match the file name, or the check reports it as
        // TrackOfAnotherCountry expects.
        for (const char* country : kTracked) {
            json track = json::parse(kTrack);
            track["country"] = country;
            // The arenas hold the battle's full field; the racing track the fewest karts a race has.
            if (std::string(country) != "INDIA") {
                // kTrack brings two spawn points, so the count goes on from 2. Point 2 lands at
                // (-11, -48) and point 3 at (-14, -52): two staggered rows, 2 m either side of the
                // centre line at z = -50 and well within the 12 m road.
                for (int i = 2; i < kMaxKarts; ++i)
                    track["spawnPoints"].push_back(
                        {{"position", {-5 - 3 * i, i % 2 ? -52 : -48}}, {"heading", 90}});
            }
            Write(std::string("tracks/") + country + ".json", track.dump());
        }
    }
    ~ContentDir() {
        // With an error code, remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::string Dir() const { return root_.string(); }
    std::string PathOf(const std::string& file) const { return (root_ / file).string(); }
    // Replaces the file if it exists. The stream is a temporary that closes at the end of the
    // statement, so the text is on disk before a check reads it. The folder of the file must
    // already exist.
    void Write(const std::string& file, const std::string& text) const {
        std::ofstream(root_ / file) << text;
    }
    void Remove(const std::string& file) const { fs::remove(root_ / file); }
    // Returns a parsed copy, so an edit has no effect on the folder until it is dumped and passed
    // to Write.
    json Read(const std::string& file) const { return json::parse(std::ifstream(root_ / file)); }

  private:
    fs::path root_;
};

// One fault and the error it must produce. Break looks at edit first and then at text, so text is
// ignored when edit is set. The field is compared exactly, while problem need only occur somewhere
// in the message.
struct BrokenCase {
    // Becomes the last part of the test name, so it must be unique within its table and made of
    // letters, digits and underscores.
    const char* name;
    const char* file;
    std::function<void(json&)> edit;  // applied to the file's valid fixture
    const char* text;                 // or written in its place; nullptr with no edit: the file is deleted
    // An empty string means the error concerns the file as a whole, for example one that cannot be
    // opened or parsed.
    const char* field;                // expected in the error
    const char* problem;              // a fragment of the expected message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// The index counts from 0 while levelNumber counts from 1, so Level(d, 3) is level 4. The
// reference points into doc and is good only until the array is resized.
json& Level(json& doc, int i) {
    return doc["levelSelectionData"][i];
}

// Some values are chosen for how they could slip through. LapsBeyondInt uses 4294967297, which is
// 2^32 + 1 and would become a legal 1 if cut to 32 bits. NumberTooLarge is valid JSON grammar, but
// 1e999 does not fit a double, and the parser's range error must also come out as malformed JSON.
const BrokenCase kBrokenCases[] = {
    {"MissingFile", "levels.json", nullptr, nullptr, "", "cannot open"},
    {"MalformedJson", "levels.json", nullptr, R"({"levelSelectionData": [ {"levelNumber": 1,)", "",
     "malformed JSON"},
    {"NumberTooLarge", "karts.json", nullptr, R"({"karts": [{"price": 1e999}]})", "", "malformed JSON"},
    {"TopLevelNotObject", "levels.json", nullptr, "[]", "", "expected a JSON object"},
    {"MissingField", "levels.json", [](json& d) { Level(d, 0).erase("totalLaps"); }, nullptr,
     "levelSelectionData[0].totalLaps", "missing field"},
    {"WrongType", "levels.json", [](json& d) { Level(d, 0)["totalLaps"] = "two"; }, nullptr,
     "levelSelectionData[0].totalLaps", "expected an integer from 1 to 20"},
    {"ZeroLaps", "levels.json", [](json& d) { Level(d, 0)["totalLaps"] = 0; }, nullptr,
     "levelSelectionData[0].totalLaps", "expected an integer from 1 to 20"},
    {"LapsBeyondInt", "levels.json", [](json& d) { Level(d, 0)["totalLaps"] = 4294967297LL; }, nullptr,
     "levelSelectionData[0].totalLaps", "expected an integer"},
    {"FractionalLaps", "levels.json", [](json& d) { Level(d, 0)["totalLaps"] = 1.5; }, nullptr,
     "levelSelectionData[0].totalLaps", "expected an integer"},
    {"LevelNumbersOutOfOrder", "levels.json", [](json& d) { Level(d, 1)["levelNumber"] = 3; }, nullptr,
     "levelSelectionData[1].levelNumber", "expected 2"},
    {"UnknownCountry", "levels.json", [](json& d) { Level(d, 0)["country"] = "ATLANTIS"; }, nullptr,
     "levelSelectionData[0].country", "unknown country"},
    {"CountryAsNumber", "levels.json", [](json& d) { Level(d, 0)["country"] = 0; }, nullptr,
     "levelSelectionData[0].country", "expected a non-empty string"},
    {"UnknownMatchType", "levels.json", [](json& d) { Level(d, 0)["matchType"] = "Drift"; }, nullptr,
     "levelSelectionData[0].matchType", "unknown match type"},
    {"ArenaAsRacingLevel", "levels.json", [](json& d) { Level(d, 0)["country"] = "UAEOPEN"; }, nullptr,
     "levelSelectionData[0].country", "racing country"},
    {"RacingTrackAsArena", "levels.json", [](json& d) { Level(d, 3)["country"] = "INDIA"; }, nullptr,
     "levelSelectionData[3].country", "battle arenas"},
    {"MultiplayerRacingLevel", "levels.json", [](json& d) { Level(d, 0)["matchType"] = "Multiplayer"; },
     nullptr, "levelSelectionData[0].matchType", "Multiplayer"},
    {"MisspeltField", "levels.json", [](json& d) { Level(d, 2)["totalLap"] = 3; }, nullptr,
     "levelSelectionData[2].totalLap", "unknown field"},
    {"TooFewLevels", "levels.json", [](json& d) { d["levelSelectionData"].erase(3); }, nullptr,
     "levelSelectionData", "expected 4 to 200 records"},
    {"NegativePrice", "karts.json", [](json& d) { d["karts"][0]["price"] = -5; }, nullptr, "karts[0].price",
     "expected an integer >= 0"},
    {"ZeroTopSpeed", "karts.json", [](json& d) { d["karts"][0]["topSpeedKmh"] = 0; }, nullptr,
     "karts[0].topSpeedKmh", "expected a number from 30 to 400"},
    {"ColourOutOfRange", "karts.json", [](json& d) { d["karts"][0]["color"][1] = 1.5; }, nullptr,
     "karts[0].color[1]", "from 0 to 1"},
    {"ColourTooShort", "karts.json",
     [](json& d) {
         // The braces make a JSON array of two numbers, one short of the three colour parts. The
         // error names the whole color field, not an element, because no single element is wrong.
         d["karts"][0]["color"] = {1, 0};
     },
     nullptr, "karts[0].color", "[r, g, b]"},
    {"OneSpawnPoint", "tracks/INDIA.json", [](json& d) { d["spawnPoints"].erase(1); }, nullptr, "spawnPoints",
     "2 to 6 spawn points, found 1"},
    {"SevenSpawnPoints", "tracks/INDIA.json",
     [](json& d) {
         while (d["spawnPoints"].size() < 7) d["spawnPoints"].push_back(d["spawnPoints"][0]);
     },
     nullptr, "spawnPoints", "found 7"},
    {"OneCheckpoint", "tracks/INDIA.json", [](json& d) { d["checkpoints"].erase(0); }, nullptr, "checkpoints",
     "expected 2 to 200 checkpoints, found 1"},
    {"TrackOfAnotherCountry", "tracks/INDIA.json", [](json& d) { d["country"] = "THAILAND"; }, nullptr,
     "country", "\"INDIA\""},
    {"BarrierNotTires", "tracks/INDIA.json", [](json& d) { d["barriers"][0]["name"] = "Crate_01"; }, nullptr,
     "barriers[0].name", "Tires"},
    {"OuterWallWoundBackwards", "tracks/INDIA.json",
     [](json& d) {
         // walls[0] is the outer wall of kTrack, which runs up the left side from (-59, -59) to
         // (-59, 59) and then right, so clockwise with z pointing up.
         auto& points = d["walls"][0]["points"];
         // Reversing keeps the same four corners and changes nothing but the winding, so the shape
         // itself cannot be what is rejected.
         std::reverse(points.begin(), points.end());
     },
     nullptr, "walls[0].points", "clockwise"},
    {"TwoOuterWalls", "tracks/INDIA.json", [](json& d) { d["walls"][1]["side"] = "outer"; }, nullptr,
     "walls[1].side", "one outer boundary"},
    {"PointWithThreeCoordinates", "tracks/INDIA.json",
     [](json& d) {
         // Replaces the point (50, -50). The expected field is the point, centerLine[1], whereas a
         // bad single coordinate is named one level deeper, as in route[2][1].
         d["centerLine"][1] = {1, 2, 3};
     },
     nullptr, "centerLine[1]", "[x, z]"},
    {"CoordinateNotNumber", "tracks/INDIA.json", [](json& d) { d["route"][2][1] = nullptr; }, nullptr,
     "route[2][1]", "expected a number"},
    {"UnknownSceneryKind", "tracks/INDIA.json", [](json& d) { d["scenery"][0]["kind"] = "castle"; }, nullptr,
     "scenery[0].kind", "unknown scenery kind"},
    {"UnknownFinishEffect", "tracks/INDIA.json", [](json& d) { d["finishEffects"][0]["kind"] = "fireworks"; },
     nullptr, "finishEffects[0].kind", "smoke"},
    {"PaletteColourMissing", "tracks/INDIA.json", [](json& d) { d["palette"].erase("fog"); }, nullptr,
     "palette.fog", "missing field"},
    {"MissingTrackOfLevel", "tracks/UAEOPEN.json", nullptr, nullptr, "", "cannot open"},
    {"TestAdsNotBool", "settings.json", [](json& d) { d["testAds"] = "yes"; }, nullptr, "testAds",
     "true or false"},
    {"PlainHttpLink", "settings.json", [](json& d) { d["links"]["privacyPolicy"] = "http://c.example"; },
     nullptr, "links.privacyPolicy", "https://"},
    {"MissingAdUnit", "settings.json", [](json& d) { d["adUnitIds"].erase("rewarded"); }, nullptr,
     "adUnitIds.rewarded", "missing field"},
    {"NoNotificationTexts", "settings.json",
     [](json& d) { d["notifications"]["pushMessages"] = json::array(); }, nullptr,
     "notifications.pushMessages", "expected 1 to 1000 texts, found 0"},
};

// Builds a checkpoint whose 18 m width passes the check against the 12 m road, leaving place and
// heading to decide. Checkpoint(50, -25, 0) lies 75 m along the lap, so it is out of order after
// the one at (50, 50), which lies at 150 m. Checkpoint(-50, 0, 180) is properly on the road at 300
// m, but is not at the finish line.
json Checkpoint(double x, double z, double heading) {
    return {{"position", {x, z}}, {"heading", heading}, {"width", 18}};
}

// Content that is well formed but that the game could not run, or never finish: each count has a
// bound, and every checkpoint, route point and spawn point must be reachable in driving order.
const BrokenCase kUnrunnableCases[] = {
    {"ThousandLaps", "levels.json", [](json& d) { Level(d, 0)["totalLaps"] = 1000; }, nullptr,
     "levelSelectionData[0].totalLaps", "expected an integer from 1 to 20"},
    {"TooManyLevels", "levels.json",
     [](json& d) {
         while (d["levelSelectionData"].size() < 201) d["levelSelectionData"].push_back(Level(d, 0));
     },
     nullptr, "levelSelectionData",
     "expected 4 to 200 records (racing levels, then three arenas), found 201"},
    {"FewerKartsThanPlayerKarts", "karts.json", [](json& d) { d["karts"].erase(7); }, nullptr, "karts",
     "expected exactly 8 karts (one for each player kart), found 7"},
    {"MoreKartsThanPlayerKarts", "karts.json", [](json& d) { d["karts"].push_back(d["karts"][0]); }, nullptr,
     "karts", "found 9"},
    {"CrawlingKart", "karts.json", [](json& d) { d["karts"][3]["topSpeedKmh"] = 0.001; }, nullptr,
     "karts[3].topSpeedKmh", "expected a number from 30 to 400"},
    {"KartWithoutPull", "karts.json", [](json& d) { d["karts"][0]["acceleration"] = 0.01; }, nullptr,
     "karts[0].acceleration", "expected a number from 1 to 100"},
    {"KartThatCannotSteer", "karts.json", [](json& d) { d["karts"][0]["steering"] = 0.1; }, nullptr,
     "karts[0].steering", "expected a number from 5 to 90"},
    {"TooManyCheckpoints", "tracks/INDIA.json",
     [](json& d) {
         // Copies go in at the front so that the finish line stays last. They also lie on top of
         // each other, so the expected message requires the count to be checked before the
         // spacing.
         while (d["checkpoints"].size() < 201)
             d["checkpoints"].insert(d["checkpoints"].begin(), d["checkpoints"][0]);
     },
     nullptr, "checkpoints", "expected 2 to 200 checkpoints, found 201"},
    {"CheckpointOffTheRoad", "tracks/INDIA.json",
     [](json& d) {
         // The nearest point of the centre line is the corner (50, 50), which gives the 30 m in
         // the message; the road reaches 6 m from its centre line.
         d["checkpoints"][0]["position"] = {50, 80};
     },
     nullptr, "checkpoints[0].position", "not on the road: 30 m from the centre line"},
    {"ZeroWidthCheckpoint", "tracks/INDIA.json", [](json& d) { d["checkpoints"][0]["width"] = 1e-6; },
     nullptr, "checkpoints[0].width", "at least the road width (12 m)"},
    {"CheckpointAlongTheRoad", "tracks/INDIA.json", [](json& d) { d["checkpoints"][1]["heading"] = 0; },
     nullptr, "checkpoints[1].heading", "90 degrees off the road's heading"},
    {"CheckpointsOutOfOrder", "tracks/INDIA.json",
     [](json& d) { d["checkpoints"].insert(d["checkpoints"].begin() + 1, Checkpoint(50, -25, 0)); }, nullptr,
     "checkpoints[1].position", "expected in driving order"},
    {"CheckpointsOnTopOfEachOther", "tracks/INDIA.json",
     [](json& d) { d["checkpoints"].insert(d["checkpoints"].begin() + 1, d["checkpoints"][0]); }, nullptr,
     "checkpoints[1].position", "at least 5 m along the road after checkpoint 0"},
    {"FinishAwayFromTheStart", "tracks/INDIA.json",
     [](json& d) { d["checkpoints"][1] = Checkpoint(-50, 0, 180); }, nullptr, "checkpoints[1].position",
     "expected the finish line across the road at centre-line point 0"},
    {"ThreePointRoute", "tracks/INDIA.json",
     [](json& d) {
         // The step from (0, -50) to (50, -50) is 50 m, above the 30 m limit, so the error falls
         // on route[1] before the 100 m step to route[2] is reached.
         d["route"] = {{0, -50}, {50, -50}, {50, 50}};
     },
     nullptr, "route[1]", "at most 30 m on from the one before; it is 50 m on"},
    {"RouteDrivenBackwards", "tracks/INDIA.json",
     [](json& d) { std::reverse(d["route"].begin(), d["route"].end()); }, nullptr, "route[1]",
     "expected the next point along the road in driving order"},
    {"RouteTwiceRound", "tracks/INDIA.json",
     [](json& d) {
         // Loop over a copy: push_back on the array being walked could move its elements and
         // invalidate the iterators. The 16 points are 25 m apart and make 400 m, so 32 of them
         // make the 800 m in the message.
         const json once = d["route"];
         for (const json& p : once) d["route"].push_back(p);
     },
     nullptr, "route", "expected to go once round the lap (400 m), found 800 m"},
    {"RoutePointOffTheRoad", "tracks/INDIA.json",
     [](json& d) {
         // Moves the point from x = 50 to x = 80, 30 m off the centre line. It is now also about
         // 39 m from route[2], more than the 30 m step limit, so the road check has to come before
         // the step check.
         d["route"][3] = {80, -25};
     },
     nullptr, "route[3]", "not on the road"},
    {"SpawnPointInsideAWall", "tracks/INDIA.json",
     [](json& d) {
         // The middle of the square is 50 m from the centre line and lies inside the inner wall,
         // whose corners are at 41 m.
         d["spawnPoints"][1]["position"] = {0, 0};
     },
     nullptr, "spawnPoints[1].position", "not on the road"},
    {"TooManyPickups", "tracks/INDIA.json",
     [](json& d) {
         while (d["timePickups"].size() < 101) d["timePickups"].push_back(d["timePickups"][0]);
     },
     nullptr, "timePickups", "expected 0 to 100 pickups, found 101"},
    {"ArenaWithThreeSpawnPoints", "tracks/UAEOPEN.json",
     [](json& d) {
         // Erase from the end: taking out index 3 first would shorten the array, and index 5 would
         // then be out of range and throw. Three points remain, which the racing limit of 2 to 6
         // would accept, so it is the arena rule that must refuse them.
         d["spawnPoints"].erase(5);
         d["spawnPoints"].erase(4);
         d["spawnPoints"].erase(3);
     },
     nullptr, "spawnPoints",
     "expected 6 spawn points on a battle arena (the battle ends when 4 karts are out), found 3"},
    {"FileOverEightMegabytes", "tracks/INDIA.json",
     [](json& d) { d["displayName"] = std::string(9 * 1024 * 1024, 'x'); }, nullptr, "",
     "a content file may have at most 8388608 (8 MB)"},
    {"UnknownSettingsKey", "settings.json", [](json& d) { d["adsEnabled"] = true; }, nullptr, "adsEnabled",
     "unknown field"},
    {"UnknownLinkKey", "settings.json", [](json& d) { d["links"]["tiktok"] = "https://t.example"; }, nullptr,
     "links.tiktok", "unknown field"},
    {"UnknownPromotedGameKey", "settings.json", [](json& d) { d["promotedGames"][0]["price"] = 1; }, nullptr,
     "promotedGames[0].price", "unknown field"},
};

// Holds no state of its own. Both tests below run for the cases of both tables, and each test body
// makes its own ContentDir.
class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

// Puts a case's fault into the folder: an edit of the file, new text for it, or no file at all.
void Break(ContentDir& dir, const BrokenCase& c) {
    // An std::function made from nullptr is empty and tests false, which is how the cases without
    // an edit get past this branch.
    if (c.edit) {
        json doc = dir.Read(c.file);
        c.edit(doc);
        // dump() also drops the spacing and sorts the object keys, so an edited file can differ
        // from its fixture in more bytes than the edit itself.
        dir.Write(c.file, doc.dump());
    } else if (c.text) {
        dir.Write(c.file, c.text);
    } else {
        // Reached when neither edit nor text is given, as in MissingFile and MissingTrackOfLevel.
        dir.Remove(c.file);
    }
}

// Checks with no record, so this covers the plain check by itself. An exception of another type is
// not caught here and fails the test.
TEST_P(BrokenContent, ThrowsContentErrorNamingFileAndField) {
    const BrokenCase& c = GetParam();
    ContentDir dir;
    Break(dir, c);
    try {
        ContentLoader::CheckAll(dir.Dir());
        // Reached when CheckAll returns normally, meaning that the broken folder passed.
        FAIL() << "no error for " << c.name;
    } catch (const ContentError& e) {
        // The error carries the full path, not the short name from the case table.
        EXPECT_EQ(e.file, dir.PathOf(c.file));
        EXPECT_EQ(e.field, c.field);
        // The field and its colon are left out when the field is empty: "<path>: cannot open..."
        // against "<path>: karts[0].price: ...".
        const std::string prefix = dir.PathOf(c.file) + ": " + (*c.field ? std::string(c.field) + ": " : "");
        // rfind with position 0 can match nowhere but at the start, so this asks whether the
        // message begins with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
}

// A pass remembered for the intact folder must not hide the fault: the same error, word for word,
// as a check with nothing remembered.
TEST_P(BrokenContent, GivesTheSameErrorAfterThePassOfTheIntactFolderWasRemembered) {
    const BrokenCase& c = GetParam();
    ContentDir dir;
    // The record lives in the content folder, so it is removed along with it. It is not one of the
    // files the check reads.
    const std::string record = dir.PathOf("check-record");
    ASSERT_EQ(ContentLoader::CheckAll(dir.Dir(), record), ContentLoader::Check::Full);
    // Proves that a pass really is remembered before the break. Without this the test could
    // succeed with no record ever written.
    ASSERT_EQ(ContentLoader::CheckAll(dir.Dir(), record), ContentLoader::Check::Remembered);
    Break(dir, c);
    // The message of a check without a record, taken from the same broken folder, is the yardstick
    // for the checks with one.
    std::string unremembered;
    try {
        ContentLoader::CheckAll(dir.Dir());
    } catch (const ContentError& e) {
        unremembered = e.what();
    }
    // Stays empty if the check did not throw, and then there would be nothing to compare with.
    ASSERT_FALSE(unremembered.empty());
    // The second run shows that a failed check does not leave behind a record that lets the next
    // one through.
    for (int run = 0; run < 2; ++run) {
        try {
            ContentLoader::CheckAll(dir.Dir(), record);
            FAIL() << "no error for " << c.name << " on run " << run;
        } catch (const ContentError& e) {
            // One side is a std::string, so this compares the text and not the addresses.
            EXPECT_EQ(e.what(), unremembered);
        }
    }
}

// The generator puts the case's name at the end of the test name in place of an index, so a
// failure reads .../ZeroLaps and can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenContent, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });
// A prefix of its own keeps these cases apart from the first table in the test list while running
// the same two tests.
INSTANTIATE_TEST_SUITE_P(Unrunnable, BrokenContent, ::testing::ValuesIn(kUnrunnableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a record of a pass is trusted for: the same program, and the same bytes in every file the
// check reads. Each case changes one thing after a remembered pass; the next check must be a full one
// exactly when something the check depends on differs, and its pass is remembered again.
struct RecordCase {
    const char* name;
    // Gets the folder as const because Write and Remove alter the disk and not the object. The
    // folder must still be valid content afterwards, since the next check has to pass.
    std::function<void(const ContentDir&, const std::string& record)> change;
    // The result of the first check after the change. The check after that one must be Remembered
    // in every case.
    ContentLoader::Check next;
};

// A change in content counts, not the act of writing: settings.json rewritten with equal bytes
// keeps the pass. tracks/US.json may hold text that is not JSON because no level names that
// country, so the check does not read it.
const RecordCase kRecordCases[] = {
    {"NothingChanged", [](const ContentDir&, const std::string&) {}, ContentLoader::Check::Remembered},
    {"OneByteOfATrack",
     [](const ContentDir& d, const std::string&) {
         // The constructor wrote this file with dump(), so reading and dumping it again gives back
         // the same bytes apart from the one changed letter.
         json doc = d.Read("tracks/UAEOPEN.json");
         doc["displayName"] = "Test Squarf";  // same length, still sound
         d.Write("tracks/UAEOPEN.json", doc.dump());
     },
     ContentLoader::Check::Full},
    {"TheKarts",
     [](const ContentDir& d, const std::string&) {
         json doc = d.Read("karts.json");
         // Goes from 0 to 1, which is still a legal price, so the full check passes and can be
         // remembered.
         doc["karts"][0]["price"] = 1;
         d.Write("karts.json", doc.dump());
     },
     ContentLoader::Check::Full},
    {"TheSettingsRewrittenTheSame",
     [](const ContentDir& d, const std::string&) { d.Write("settings.json", kSettings); },
     ContentLoader::Check::Remembered},
    {"TheLevelTableNamesAnotherTrack",
     [](const ContentDir& d, const std::string&) {
         json track = d.Read("tracks/INDIA.json");
         // The country in the file must agree with its new name, or the full check would throw
         // instead of passing.
         track["country"] = "BRAZIL";
         d.Write("tracks/BRAZIL.json", track.dump());
         json doc = d.Read("levels.json");
         // Level 1 now needs tracks/BRAZIL.json, which was written just above. The old INDIA track
         // stays on disk untouched, so it is the changed set of names and files that must undo the
         // remembered pass.
         Level(doc, 0)["country"] = "BRAZIL";
         d.Write("levels.json", doc.dump());
     },
     ContentLoader::Check::Full},
    {"AFileNoLevelNames",
     [](const ContentDir& d, const std::string&) { d.Write("tracks/US.json", "not even JSON"); },
     ContentLoader::Check::Remembered},
    {"TheRecordGarbled", [](const ContentDir&, const std::string& r) { std::ofstream(r) << "garbage\n"; },
     ContentLoader::Check::Full},
    {"TheRecordEmptied", [](const ContentDir&, const std::string& r) { std::ofstream{r}; },
     ContentLoader::Check::Full},
    {"TheRecordGone", [](const ContentDir&, const std::string& r) { fs::remove(r); },
     ContentLoader::Check::Full},
    {"TheRecordFromAnotherBuild",
     [](const ContentDir&, const std::string& r) {
         std::string text;
         // Read the first line before the file is opened for writing, which empties it. The record
         // then starts as a real one does and differs after that, so a matching first line must
         // not be enough.
         std::getline(std::ifstream(r), text);
         std::ofstream(r) << text << "\n00000000000000000000000000000000\n";
     },
     ContentLoader::Check::Full},
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class PassRecord : public ::testing::TestWithParam<RecordCase> {};

// Walks through the life of a record: written by a full check, used by the next, then tested
// against one change.
TEST_P(PassRecord, IsTrustedOnlyForTheSameFiles) {
    ContentDir dir;
    const std::string record = dir.PathOf("check-record");
    ASSERT_EQ(ContentLoader::CheckAll(dir.Dir(), record), ContentLoader::Check::Full);
    ASSERT_EQ(ContentLoader::CheckAll(dir.Dir(), record), ContentLoader::Check::Remembered);
    GetParam().change(dir, record);
    EXPECT_EQ(ContentLoader::CheckAll(dir.Dir(), record), GetParam().next);
    // Shows that a full check replaces a stale, damaged or deleted record with one that works, so
    // the cost is paid once.
    EXPECT_EQ(ContentLoader::CheckAll(dir.Dir(), record), ContentLoader::Check::Remembered);
    // No temporary file is left beside the record.
    for (const auto& entry : fs::directory_iterator(dir.Dir()))
        EXPECT_EQ(entry.path().filename().string().find("check-record.tmp"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassRecord, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the PassRecord name because the parameterised tests run under
// Cases/PassRecord. GoogleTest does not allow two fixture classes within one suite.
TEST(PassRecord, OneThatCannotBeWrittenOnlyCostsAFullCheck) {
    ContentDir dir;
    // A folder where the record should be, and a record in a folder that does not exist.
    fs::create_directories(dir.PathOf("check-record"));
    // A write fails for a different reason in each: the first path is taken by a folder, the
    // second has no parent folder.
    for (const std::string& record : {dir.PathOf("check-record"), dir.PathOf("missing/check-record")}) {
        for (int run = 0; run < 2; ++run) {
            // Full on both runs: nothing could be stored, and the failed write must neither throw
            // nor count as a pass.
            EXPECT_EQ(ContentLoader::CheckAll(dir.Dir(), record), ContentLoader::Check::Full) << record;
        }
    }
    // The folder is empty and so would be easy to delete while putting a record in its place; it
    // must still be there.
    EXPECT_TRUE(fs::is_directory(dir.PathOf("check-record")));
    EXPECT_EQ(ContentLoader::CheckAll(dir.Dir()), ContentLoader::Check::Full) << "no record asked for";
}

// Compares the entire message, where the case tables look at its beginning and a fragment. It
// calls LoadLevels directly, so the loader has to refuse bad data by itself and not rely on
// CheckAll having run.
TEST(ContentLoader, MessageReadsFileFieldProblem) {
    ContentDir dir;
    json doc = dir.Read("levels.json");
    Level(doc, 0)["totalLaps"] = 0;
    dir.Write("levels.json", doc.dump());
    try {
        ContentLoader::LoadLevels(dir.Dir());
        FAIL();
    } catch (const ContentError& e) {
        // The joined string is a temporary, but it lasts until the comparison is finished, so the
        // pointer from c_str() stays good.
        EXPECT_STREQ(e.what(), (dir.PathOf("levels.json") +
                                ": levelSelectionData[0].totalLaps: expected an integer from 1 to 20")
                                   .c_str());
    }
}

TEST(ContentLoader, ReadsEveryFieldOfAValidFolder) {
    ContentDir dir;
    // An assertion rather than an expectation: if the fixture itself is invalid, the loads below
    // would fail for the same reason and hide it.
    ASSERT_NO_THROW(ContentLoader::CheckAll(dir.Dir()));

    const GameDataScriptable levels = ContentLoader::LoadLevels(dir.Dir());
    ASSERT_EQ(levels.levelSelectionData.size(), 4u);
    const LevelSelectionData& first = levels.levelSelectionData[0];
    EXPECT_EQ(first.levelNumber, 1);
    EXPECT_EQ(first.totalLaps, 2);
    EXPECT_EQ(first.country, CountryNames::INDIA);
    EXPECT_EQ(first.matchType, MatchType::Time_Out);
    EXPECT_EQ(first.flagImage, "");  // absent: generated
    EXPECT_EQ(levels.levelSelectionData[1].flagImage, "flag_th");
    EXPECT_EQ(levels.levelSelectionData[3].country, CountryNames::UAEOPEN);

    const auto karts = ContentLoader::LoadKarts(dir.Dir());
    // The cast avoids comparing a signed count with the unsigned size().
    ASSERT_EQ(karts.size(), static_cast<size_t>(kPlayerKartCount));
    EXPECT_EQ(karts[0].kartName, "Starter");
    EXPECT_FLOAT_EQ(karts[0].fuelConsumption, 0.3f);
    EXPECT_EQ(karts[0].color, (std::array<float, 3>{1, 0, 0}));

    const TrackData t = ContentLoader::LoadTrack(dir.Dir(), CountryNames::INDIA);
    EXPECT_EQ(t.displayName, "Test Square");
    // The listed points add up to 50 + 100 + 100 + 100 = 350 m. The 50 m from (-50, -50) back to
    // (0, -50) makes 400, so the length must include the closing segment.
    EXPECT_FLOAT_EQ(t.LapLength(), 400.0f);
    // The second number in the file is z and ends up in the y member of the vector.
    EXPECT_EQ(t.centerLine[1], glm::vec2(50, -50));  // [x, z]
    ASSERT_EQ(t.checkpoints.size(), 2u);
    // Index 1 is the finish line, so this also shows that the order in the file is kept.
    EXPECT_FLOAT_EQ(t.checkpoints[1].heading, 90.0f);
    EXPECT_EQ(t.barriers[0].size, glm::vec2(1.2f, 3.0f));
    ASSERT_EQ(t.walls.size(), 2u);
    // The side text becomes a flag: "outer" gives false and "inner" gives true.
    EXPECT_FALSE(t.walls[0].inner);
    EXPECT_TRUE(t.walls[1].inner);
    EXPECT_FLOAT_EQ(t.fuelPickups[0].value, 2.5f);
    EXPECT_EQ(t.finishEffects[1].kind, FinishEffectKind::Graffiti);
    EXPECT_FLOAT_EQ(t.scenery[0].scale, 1.2f);

    // Settings come back as JSON and not as a struct, so they are looked up by key.
    const json settings = ContentLoader::LoadSettings(dir.Dir());
    EXPECT_EQ(settings["deviceBlockList"][0], "X1");
}

TEST(ContentLoader, TrackOfAValueOutsideTheEnumerationIsAnError) {
    ContentDir dir;
    // The cast compiles for a number that names no country, so the loader has to catch it at run
    // time and report it like other content errors.
    EXPECT_THROW(ContentLoader::LoadTrack(dir.Dir(), static_cast<CountryNames>(42)), ContentError);
}

// Converting there and back shows that each value has a name of its own: if two shared one, at
// least one of them would come back as the other.
TEST(LevelData, NamesRoundTripAndUnknownsAreRejected) {
    for (int i = 0; i < kCountryCount; ++i) {
        const auto country = static_cast<CountryNames>(i);
        EXPECT_EQ(CountryFromName(CountryName(country)), country);
    }
    for (int i = 0; i < kMatchTypeCount; ++i) {
        const auto type = static_cast<MatchType>(i);
        EXPECT_EQ(MatchTypeFromName(MatchTypeName(type)), type);
    }
    // The loops above would accept a misspelt name as long as both directions agreed on it. These
    // lines pin the spelling that the content files use.
    EXPECT_STREQ(CountryName(CountryNames::SOUTHKOREAOPENS), "SOUTHKOREAOPENS");
    EXPECT_STREQ(MatchTypeName(MatchType::Time_KnockOut), "Time_KnockOut");
    // Numbers past the end and below zero give an empty string, not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(CountryName(static_cast<CountryNames>(9)), "");
    EXPECT_STREQ(MatchTypeName(static_cast<MatchType>(-1)), "");
    EXPECT_FALSE(CountryFromName("india"));  // names match exactly
    EXPECT_FALSE(MatchTypeFromName(""));
    // A country can be in both groups. UAEOPEN is not a racing country and US is not a battle one,
    // so neither test can be written as the opposite of the other.
    EXPECT_TRUE(IsRacingCountry(CountryNames::THAILANDOPEN) && IsBattleCountry(CountryNames::THAILANDOPEN));
    EXPECT_FALSE(IsRacingCountry(CountryNames::UAEOPEN));
    EXPECT_FALSE(IsBattleCountry(CountryNames::US));
}

// Headings are in degrees, with 0 along +z and 90 along +x. The y member of these vectors holds z.
TEST(TrackData, HeadingsFollowTheGroundConvention) {
    const struct {
        float heading;
        glm::vec2 direction;
    } cases[] = {{0, {0, 1}}, {90, {1, 0}}, {180, {0, -1}}, {270, {-1, 0}}};
    for (const auto& c : cases) {
        const glm::vec2 d = HeadingDirection(c.heading);
        // The tolerance is needed because sine and cosine of a right angle in floating point come
        // out close to 0, not exactly 0.
        EXPECT_NEAR(d.x, c.direction.x, 1e-5f) << c.heading;
        EXPECT_NEAR(d.y, c.direction.y, 1e-5f) << c.heading;
        // The way back must give 270 for (-1, 0) and not -90, so negative angles have to be
        // brought into the range from 0 up.
        EXPECT_NEAR(HeadingOf(c.direction), c.heading, 1e-3f);
    }
}

}  // namespace
