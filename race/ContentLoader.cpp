#include "race/ContentLoader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>
#include <string_view>

using json = nlohmann::json;

ContentError::ContentError(std::string file_, std::string field_, const std::string& problem)
    : std::runtime_error(file_ + ": " + (field_.empty() ? "" : field_ + ": ") + problem),
      file(std::move(file_)),
      field(std::move(field_)) {}

namespace {

constexpr int kNoMax = std::numeric_limits<int>::max();
constexpr double kMaxCoordinate = 100000.0;  // metres; far beyond any track, well inside float
constexpr std::size_t kManyItems = 100000;

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// One value of a content file and where it sits, so every complaint can name its field.
class Node {
  public:
    Node(const std::string& file, const json& value, std::string path)
        : file_(&file), value_(&value), path_(std::move(path)) {}

    [[noreturn]] void Fail(const std::string& problem) const { throw ContentError(*file_, path_, problem); }

    const json& Raw() const { return *value_; }

    // An object holding only the given keys (unknown keys are usually misspelt known ones).
    void Keys(std::initializer_list<std::string_view> allowed) const {
        RequireObject();
        for (const auto& [key, value] : value_->items()) {
            bool known = false;
            for (std::string_view name : allowed) known = known || key == name;
            if (!known) Child(key).Fail("unknown field");
        }
    }

    bool Has(const char* key) const {
        RequireObject();
        return value_->contains(key);
    }

    Node operator[](const char* key) const {
        RequireObject();
        const auto it = value_->find(key);
        if (it == value_->end()) Child(key).Fail("missing field");
        return Node(*file_, *it, Join(key));
    }

    std::vector<Node> Items(std::size_t min, std::size_t max = kManyItems,
                            const char* what = "entries") const {
        if (!value_->is_array()) Fail("expected a list");
        const std::size_t n = value_->size();
        if (n < min || n > max) {
            std::string range = max == kManyItems ? "at least " + std::to_string(min)
                                : min == max      ? "exactly " + std::to_string(min)
                                                  : std::to_string(min) + " to " + std::to_string(max);
            Fail("expected " + range + " " + what + ", found " + std::to_string(n));
        }
        std::vector<Node> items;
        items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            items.emplace_back(*file_, (*value_)[i], path_ + "[" + std::to_string(i) + "]");
        }
        return items;
    }

    int Int(int min, int max = kNoMax) const {
        const std::string expected =
            max == kNoMax ? "expected an integer >= " + std::to_string(min)
                          : "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
        if (!value_->is_number_integer()) Fail(expected);
        if (value_->is_number_unsigned()) {
            const auto v = value_->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(max)) Fail(expected);
            if (min > 0 && v < static_cast<std::uint64_t>(min)) Fail(expected);
            return static_cast<int>(v);
        }
        const auto v = value_->get<std::int64_t>();
        if (v < min || v > max) Fail(expected);
        return static_cast<int>(v);
    }

    // A finite number in [min, max], or in (min, max] when the minimum itself is not allowed.
    float Float(double min, double max, bool minExcluded = false) const {
        const std::string expected = minExcluded
                                         ? "expected a number > " + Number(min) + " and <= " + Number(max)
                                         : "expected a number from " + Number(min) + " to " + Number(max);
        if (!value_->is_number()) Fail(expected);
        const double v = value_->get<double>();
        if (!std::isfinite(v) || v > max || v < min || (minExcluded && v == min)) Fail(expected);
        return static_cast<float>(v);
    }

    float Positive(double max) const { return Float(0.0, max, true); }
    float Heading() const { return Float(-360.0, 360.0); }

    bool Bool() const {
        if (!value_->is_boolean()) Fail("expected true or false");
        return value_->get<bool>();
    }

    std::string String(bool mayBeEmpty = false) const {
        if (!value_->is_string()) Fail(mayBeEmpty ? "expected a string" : "expected a non-empty string");
        std::string s = value_->get<std::string>();
        if (s.empty() && !mayBeEmpty) Fail("expected a non-empty string");
        return s;
    }

    std::string Link() const {
        std::string s = String();
        if (s.rfind("https://", 0) != 0 || s.size() <= 8) Fail("expected an https:// address");
        return s;
    }

    glm::vec2 Point() const {
        if (!value_->is_array() || value_->size() != 2) Fail("expected a point [x, z]");
        const auto xz = Items(2, 2);
        return {xz[0].Float(-kMaxCoordinate, kMaxCoordinate), xz[1].Float(-kMaxCoordinate, kMaxCoordinate)};
    }

    std::vector<glm::vec2> Points(std::size_t min) const {
        std::vector<glm::vec2> points;
        for (const Node& p : Items(min, kManyItems, "points")) points.push_back(p.Point());
        return points;
    }

    glm::vec3 Colour() const {
        if (!value_->is_array() || value_->size() != 3) Fail("expected a colour [r, g, b]");
        const auto rgb = Items(3, 3);
        return {rgb[0].Float(0, 1), rgb[1].Float(0, 1), rgb[2].Float(0, 1)};
    }

  private:
    void RequireObject() const {
        if (!value_->is_object())
            Fail(path_.empty() ? "expected a JSON object at the top level" : "expected an object");
    }
    std::string Join(std::string_view key) const {
        return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    }
    Node Child(std::string_view key) const { return Node(*file_, *value_, Join(key)); }

    const std::string* file_;
    const json* value_;
    std::string path_;
};

std::string PathIn(const std::string& contentDir, const std::string& relative) {
    return (std::filesystem::path(contentDir) / relative).string();
}

json ReadJson(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw ContentError(file, "", "cannot open the file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file, "", "cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ContentError(file, "", "cannot read the file");
    try {
        return json::parse(text.str());
    } catch (const json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        std::string message = e.what();
        const auto tag = message.find("] ");
        if (message.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) message.erase(0, tag + 2);
        throw ContentError(file, "", "malformed JSON: " + message);
    }
}

double SignedArea(const std::vector<glm::vec2>& loop) {
    double area = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const glm::vec2 a = loop[i];
        const glm::vec2 b = loop[(i + 1) % loop.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area / 2.0;
}

LevelSelectionData ReadLevel(const Node& record, std::size_t index, std::size_t count) {
    record.Keys({"levelNumber", "shortDescription", "longDescription", "totalLaps", "country", "matchType",
                 "flagImage", "mapImage"});
    LevelSelectionData level;
    const Node number = record["levelNumber"];
    level.levelNumber = number.Int(1);
    if (level.levelNumber != static_cast<int>(index) + 1) {
        number.Fail("expected " + std::to_string(index + 1) + " (records are numbered 1.." +
                    std::to_string(count) + " in order)");
    }
    level.shortDescription = record["shortDescription"].String();
    level.longDescription = record["longDescription"].String();
    level.totalLaps = record["totalLaps"].Int(1);

    const bool battle = index + 3 >= count;
    const Node countryNode = record["country"];
    const std::string countryName = countryNode.String();
    const auto country = CountryFromName(countryName);
    if (!country) countryNode.Fail("unknown country \"" + countryName + "\"");
    if (battle && !IsBattleCountry(*country)) {
        countryNode.Fail(
            "expected THAILANDOPEN, SOUTHKOREAOPENS or UAEOPEN: the last three levels are the battle arenas");
    }
    if (!battle && !IsRacingCountry(*country)) {
        countryNode.Fail("expected a racing country (INDIA to THAILANDOPEN) for a racing level");
    }
    level.country = *country;

    const Node typeNode = record["matchType"];
    const std::string typeName = typeNode.String();
    const auto type = MatchTypeFromName(typeName);
    if (!type) typeNode.Fail("unknown match type \"" + typeName + "\"");
    if (!battle && *type == MatchType::Multiplayer) {
        typeNode.Fail("Multiplayer is set by the battle itself, not by a racing level");
    }
    level.matchType = *type;

    if (record.Has("flagImage")) level.flagImage = record["flagImage"].String(true);
    if (record.Has("mapImage")) level.mapImage = record["mapImage"].String(true);
    return level;
}

KartProperties ReadKart(const Node& kart) {
    kart.Keys({"kartName", "price", "topSpeedKmh", "acceleration", "grip", "steering", "fuelCapacity",
               "fuelConsumption", "color"});
    KartProperties k;
    k.kartName = kart["kartName"].String();
    k.price = kart["price"].Int(0);
    k.topSpeedKmh = kart["topSpeedKmh"].Positive(400);
    k.acceleration = kart["acceleration"].Positive(100);
    k.grip = kart["grip"].Positive(10);
    k.steering = kart["steering"].Positive(90);
    k.fuelCapacity = kart["fuelCapacity"].Positive(1000);
    k.fuelConsumption = kart["fuelConsumption"].Float(0, 100);
    const glm::vec3 c = kart["color"].Colour();
    k.color = {c.r, c.g, c.b};
    return k;
}

std::vector<TrackPickup> ReadPickups(const Node& list) {
    std::vector<TrackPickup> pickups;
    for (const Node& p : list.Items(0)) {
        p.Keys({"position", "value"});
        pickups.push_back({p["position"].Point(), p["value"].Positive(1000)});
    }
    return pickups;
}

TrackData ReadTrack(const Node& root, CountryNames expected) {
    root.Keys({"country", "displayName", "isArena", "width", "palette", "centerLine", "checkpoints",
               "spawnPoints", "route", "timePickups", "fuelPickups", "barriers", "walls", "finishPoint",
               "finishEffects", "scenery"});
    TrackData t;
    const Node country = root["country"];
    if (country.String() != CountryName(expected)) {
        country.Fail(std::string("expected \"") + CountryName(expected) +
                     "\", the country the file is named after");
    }
    t.country = expected;
    t.displayName = root["displayName"].String();
    t.isArena = root["isArena"].Bool();
    t.width = root["width"].Positive(100);

    const Node palette = root["palette"];
    palette.Keys({"ground", "road", "kerb", "verge", "sky", "fog", "accent"});
    t.palette = {palette["ground"].Colour(), palette["road"].Colour(), palette["kerb"].Colour(),
                 palette["verge"].Colour(),  palette["sky"].Colour(),  palette["fog"].Colour(),
                 palette["accent"].Colour()};

    t.centerLine = root["centerLine"].Points(3);

    for (const Node& c : root["checkpoints"].Items(2, kManyItems, "checkpoints")) {
        c.Keys({"position", "heading", "width", "name"});
        t.checkpoints.push_back({c["position"].Point(), c["heading"].Heading(), c["width"].Positive(500)});
        // An author's name for it (the authoring tools write one); the race names them by order.
        if (c.Has("name")) c["name"].String();
    }
    for (const Node& s : root["spawnPoints"].Items(2, kMaxKarts, "spawn points")) {
        s.Keys({"position", "heading"});
        t.spawnPoints.push_back({s["position"].Point(), s["heading"].Heading()});
    }
    t.route = root["route"].Points(3);
    t.timePickups = ReadPickups(root["timePickups"]);
    t.fuelPickups = ReadPickups(root["fuelPickups"]);

    for (const Node& b : root["barriers"].Items(0)) {
        b.Keys({"name", "position", "size", "heading", "collider"});
        TrackBarrier barrier;
        const Node name = b["name"];
        barrier.name = name.String();
        if (barrier.name.find("Tires") == std::string::npos)
            name.Fail("expected a name containing \"Tires\"");
        barrier.position = b["position"].Point();
        const Node size = b["size"];
        if (!size.Raw().is_array() || size.Raw().size() != 2) size.Fail("expected a size [x, z]");
        const auto xz = size.Items(2, 2);
        barrier.size = {xz[0].Positive(100), xz[1].Positive(100)};
        barrier.heading = b["heading"].Heading();
        if (b.Has("collider")) barrier.collider = b["collider"].Bool();
        t.barriers.push_back(std::move(barrier));
    }

    const auto walls = root["walls"].Items(1, kManyItems, "walls");
    for (std::size_t i = 0; i < walls.size(); ++i) {
        const Node& w = walls[i];
        w.Keys({"side", "points"});
        const Node side = w["side"];
        const std::string sideName = side.String();
        if (i == 0 && sideName != "outer") side.Fail("expected \"outer\": the outer boundary comes first");
        if (i > 0 && sideName != "inner") side.Fail("expected \"inner\": a track has one outer boundary");
        TrackWall wall{i > 0, w["points"].Points(3)};
        // One-sided walls only stop karts coming from the road's side.
        const double area = SignedArea(wall.points);
        if (!wall.inner && area >= 0)
            w["points"].Fail("an outer wall must wind clockwise in the (x, z) plane");
        if (wall.inner && area <= 0)
            w["points"].Fail("an inner wall must wind counter-clockwise in the (x, z) plane");
        t.walls.push_back(std::move(wall));
    }

    t.finishPoint = root["finishPoint"].Point();

    for (const Node& e : root["finishEffects"].Items(0)) {
        e.Keys({"kind", "position"});
        const Node kind = e["kind"];
        const std::string name = kind.String();
        TrackFinishEffect effect;
        if (name == "smoke") {
            effect.kind = FinishEffectKind::Smoke;
        } else if (name == "graffiti") {
            effect.kind = FinishEffectKind::Graffiti;
        } else {
            kind.Fail("expected \"smoke\" or \"graffiti\"");
        }
        effect.position = e["position"].Point();
        t.finishEffects.push_back(effect);
    }

    for (const Node& s : root["scenery"].Items(0)) {
        s.Keys({"kind", "position", "heading", "scale"});
        const Node kind = s["kind"];
        TrackScenery item;
        item.kind = kind.String();
        if (SceneryFootprint(item.kind) <= 0) kind.Fail("unknown scenery kind \"" + item.kind + "\"");
        item.position = s["position"].Point();
        item.heading = s["heading"].Heading();
        item.scale = s["scale"].Positive(100);
        t.scenery.push_back(std::move(item));
    }
    return t;
}

void CheckSettings(const Node& root) {
    const Node ads = root["adUnitIds"];
    for (const char* key :
         {"appId", "banner", "rectBanner", "interstitial", "dynamicInterstitial", "rewarded", "appOpen"}) {
        ads[key].String();
    }
    root["testAds"].Bool();
    for (const Node& model : root["deviceBlockList"].Items(0)) model.String();
    const Node links = root["links"];
    for (const char* key : {"rateUs", "moreGames", "privacyPolicy", "youtube", "instagram", "facebook"}) {
        links[key].Link();
    }
    const Node notes = root["notifications"];
    notes["reminderTitle"].String();
    for (const Node& text : notes["reminderTexts"].Items(1, kManyItems, "texts")) text.String();
    notes["pushTitle"].String();
    for (const Node& text : notes["pushMessages"].Items(1, kManyItems, "texts")) text.String();
    for (const Node& game : root["promotedGames"].Items(0)) {
        game["name"].String();
        game["link"].Link();
        game["picture"].String(true);
    }
}

}  // namespace

GameDataScriptable ContentLoader::LoadLevels(const std::string& contentDir) {
    const std::string file = PathIn(contentDir, "levels.json");
    const json doc = ReadJson(file);
    const Node root(file, doc, "");
    root.Keys({"levelSelectionData"});
    const auto records =
        root["levelSelectionData"].Items(4, kManyItems, "records (racing levels, then three arenas)");
    GameDataScriptable data;
    for (std::size_t i = 0; i < records.size(); ++i) {
        data.levelSelectionData.push_back(ReadLevel(records[i], i, records.size()));
    }
    return data;
}

std::vector<KartProperties> ContentLoader::LoadKarts(const std::string& contentDir) {
    const std::string file = PathIn(contentDir, "karts.json");
    const json doc = ReadJson(file);
    const Node root(file, doc, "");
    root.Keys({"karts"});
    std::vector<KartProperties> karts;
    for (const Node& kart : root["karts"].Items(1, kManyItems, "karts")) karts.push_back(ReadKart(kart));
    return karts;
}

std::string ContentLoader::TrackFile(CountryNames country) {
    return std::string("tracks/") + CountryName(country) + ".json";
}

TrackData ContentLoader::LoadTrack(const std::string& contentDir, CountryNames country) {
    if (*CountryName(country) == '\0') {
        throw ContentError(PathIn(contentDir, "tracks"), "",
                           "no track for country value " + std::to_string(static_cast<int>(country)));
    }
    const std::string file = PathIn(contentDir, TrackFile(country));
    const json doc = ReadJson(file);
    return ReadTrack(Node(file, doc, ""), country);
}

nlohmann::json ContentLoader::LoadSettings(const std::string& contentDir) {
    const std::string file = PathIn(contentDir, "settings.json");
    json doc = ReadJson(file);
    CheckSettings(Node(file, doc, ""));
    return doc;
}

void ContentLoader::CheckAll(const std::string& contentDir) {
    const GameDataScriptable levels = LoadLevels(contentDir);
    LoadKarts(contentDir);
    LoadSettings(contentDir);
    std::set<CountryNames> countries;
    for (const auto& level : levels.levelSelectionData) countries.insert(level.country);
    for (CountryNames country : countries) LoadTrack(contentDir, country);
}
