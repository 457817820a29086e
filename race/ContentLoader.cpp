/*
 * Reads the game's JSON content (levels, karts, settings, tracks) into plain data structures and
 * refuses bad input with a ContentError naming the file and the field. Text is read whole, parsed,
 * then walked through Node, which carries each value's path and checks type and range as the value
 * is taken out. Tracks get geometric checks as well, made against a LapGeometry measured along the
 * centre line. CheckAll runs the checks over every file the level table leads to, and can skip
 * most of the work when a stored record matches a digest of the program's build id and the bytes
 * of those files.
 */
#include "race/ContentLoader.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

using json = nlohmann::json;

// The base class is initialised before the members, so the message is built from both strings
// before they are moved away. An empty field leaves out its part: "levels.json: malformed JSON"
// against "levels.json: levelSelectionData[2].country: unknown country".
ContentError::ContentError(std::string file_, std::string field_, const std::string& problem)
    : std::runtime_error(file_ + ": " + (field_.empty() ? "" : field_ + ": ") + problem),
      file(std::move(file_)),
      field(std::move(field_)) {}

namespace {

// Also works as a mark for "no upper limit": Int words its message as ">= min" when it sees this
// value.
constexpr int kNoMax = std::numeric_limits<int>::max();
constexpr double kMaxCoordinate = 100000.0;  // metres; far beyond any track, well inside float
// The default upper bound of Items, where it also selects the "at least" wording of the message.
constexpr std::size_t kManyItems = 100000;
constexpr std::uintmax_t kMaxFileBytes = 8u * 1024 * 1024;

// Six significant digits without trailing zeros, so 4.0 reads "4" and 12.3456789 reads "12.3457"
// in a message.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// One value of a content file and where it sits, so every complaint can name its field.
class Node {
  public:
    // Keeps pointers to the file name and the value, so both must outlive the Node and every Node
    // taken from it. Callers hold the parsed document in a local variable for as long as they read
    // from it.
    Node(const std::string& file, const json& value, std::string path)
        : file_(&file), value_(&value), path_(std::move(path)) {}

    [[noreturn]] void Fail(const std::string& problem) const { throw ContentError(*file_, path_, problem); }

    const json& Raw() const { return *value_; }

    // An object holding only the given keys (unknown keys are usually misspelt known ones).
    void Keys(std::initializer_list<std::string_view> allowed) const {
        // Without this an array would be walked with its indices as keys, and the complaint would
        // be about an unknown field "0" instead of the wrong type.
        RequireObject();
        for (const auto& [key, value] : value_->items()) {
            bool known = false;
            for (std::string_view name : allowed) known = known || key == name;
            if (!known) Child(key).Fail("unknown field");
        }
    }

    // A key whose value is null counts as present, so an optional field set to null goes on to its
    // type check and is refused there.
    bool Has(const char* key) const {
        RequireObject();
        return value_->contains(key);
    }

    // Looks the key up with find, because the library's own const operator[] has undefined
    // behaviour for a missing key. The failure names the path the field would have had, such as
    // "palette.fog".
    Node operator[](const char* key) const {
        RequireObject();
        const auto it = value_->find(key);
        if (it == value_->end()) Child(key).Fail("missing field");
        return Node(*file_, *it, Join(key));
    }

    // Both bounds are inclusive. Each element gets its index in its path, such as
    // "checkpoints[3]", so a later failure inside it points at the right entry.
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

    // The maximum must not be negative, as it is converted to an unsigned value below. A number
    // written with a fraction, even 1.0, is not an integer to the library and is refused.
    int Int(int min, int max = kNoMax) const {
        // The message is only put together for a value that fails: content files hold thousands
        // of numbers, and start-up reads every one.
        const auto fail = [&] {
            Fail(max == kNoMax
                     ? "expected an integer >= " + std::to_string(min)
                     : "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
        };
        if (!value_->is_number_integer()) fail();
        // The parser stores non-negative integers as unsigned and negative ones as signed. Each
        // kind is compared in its own type, so a value above the signed 64-bit range cannot wrap
        // to a negative number and slip through.
        if (value_->is_number_unsigned()) {
            const auto v = value_->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(max)) fail();
            // The guard matters for a negative minimum: converted to unsigned it would become
            // huge, and every value would be refused.
            if (min > 0 && v < static_cast<std::uint64_t>(min)) fail();
            return static_cast<int>(v);
        }
        // A parsed document gets here only with a negative number, so any minimum of 0 or more
        // refuses it.
        const auto v = value_->get<std::int64_t>();
        if (v < min || v > max) fail();
        return static_cast<int>(v);
    }

    // A finite number in [min, max], or in (min, max] when the minimum itself is not allowed.
    float Float(double min, double max, bool minExcluded = false) const {
        const auto fail = [&] {
            Fail(minExcluded ? "expected a number > " + Number(min) + " and <= " + Number(max)
                             : "expected a number from " + Number(min) + " to " + Number(max));
        };
        if (!value_->is_number()) fail();
        const double v = value_->get<double>();
        // NaN compares false with both bounds, so only the isfinite test can stop it. The
        // comparison is made in double, before the value is narrowed to float.
        if (!std::isfinite(v) || v > max || v < min || (minExcluded && v == min)) fail();
        return static_cast<float>(v);
    }

    // Zero is refused and the maximum itself is allowed.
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
        // The shape is tested before Items is called, so a wrong length gets the message about [x,
        // z] and not a general one about the number of entries.
        if (!value_->is_array() || value_->size() != 2) Fail("expected a point [x, z]");
        const auto xz = Items(2, 2);
        return {xz[0].Float(-kMaxCoordinate, kMaxCoordinate), xz[1].Float(-kMaxCoordinate, kMaxCoordinate)};
    }

    std::vector<glm::vec2> Points(std::size_t min, std::size_t max) const {
        std::vector<glm::vec2> points;
        for (const Node& p : Items(min, max, "points")) points.push_back(p.Point());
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
    // At the top level the path is empty and the key stands alone; deeper down they are joined
    // with a dot, as in "links.youtube".
    std::string Join(std::string_view key) const {
        return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    }
    // The result has the child's path but still the parent's value, so it is only fit for calling
    // Fail on.
    Node Child(std::string_view key) const { return Node(*file_, *value_, Join(key)); }

    const std::string* file_;
    const json* value_;
    std::string path_;
};

// The relative part must not start at the file system root, because the path operator would then
// drop contentDir.
std::string PathIn(const std::string& contentDir, const std::string& relative) {
    return (std::filesystem::path(contentDir) / relative).string();
}

std::string ReadText(const std::string& file) {
    std::error_code ec;
    // A directory or a missing file is refused here. The overload with an error code does not
    // throw, so trouble in the file system also reaches the caller as a ContentError.
    if (!std::filesystem::is_regular_file(file, ec)) throw ContentError(file, "", "cannot open the file");
    // Far beyond any real content file; a larger one is refused before it is read into memory.
    const auto size = std::filesystem::file_size(file, ec);
    // When the size cannot be found out, the limit is passed over and the read below decides
    // whether the file is usable.
    if (!ec && size > kMaxFileBytes) {
        throw ContentError(file, "",
                           "the file is " + std::to_string(size) +
                               " bytes; a content file may have at most " + std::to_string(kMaxFileBytes) +
                               " (8 MB)");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file, "", "cannot open the file");
    std::ostringstream text;
    // An empty file inserts nothing, which sets the fail bit on text and not on in. The result is
    // an empty string, and ParseJson then reports it as malformed.
    text << in.rdbuf();
    if (in.bad()) throw ContentError(file, "", "cannot read the file");
    return std::move(text).str();
}

// Turns the library's exceptions into ContentError, so callers have one type to catch. It only
// settles that the text is JSON; the field checks come later, through Node.
json ParseJson(const std::string& file, const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        std::string message = e.what();
        const auto tag = message.find("] ");
        // Both tests have to hold, otherwise the message is kept whole. Adding 2 removes the
        // closing bracket and the space after it.
        if (message.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) message.erase(0, tag + 2);
        throw ContentError(file, "", "malformed JSON: " + message);
    }
}

json ReadJson(const std::string& file) {
    return ParseJson(file, ReadText(file));
}

// The shoelace sum: positive for a counter-clockwise loop, negative for a clockwise one. The
// square (0,0), (1,0), (1,1), (0,1) has cross terms 0, 1, 1, 0, so its area is +1. The products
// are taken in double to limit rounding at large coordinates.
double SignedArea(const std::vector<glm::vec2>& loop) {
    double area = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const glm::vec2 a = loop[i];
        const glm::vec2 b = loop[(i + 1) % loop.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area / 2.0;
}

// The centre line as a closed loop measured along its length, so positions can be placed on it.
class LapGeometry {
  public:
    // Fills start_ with the distance at which each segment begins; the last segment closes the
    // loop back to point 0. A square with sides of 100 m gives starts 0, 100, 200, 300 and a
    // length of 400.
    explicit LapGeometry(const std::vector<glm::vec2>& loop) : loop_(loop) {
        start_.reserve(loop.size() + 1);
        double s = 0;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            start_.push_back(s);
            s += glm::distance(glm::dvec2(loop[i]), glm::dvec2(Next(i)));
        }
        length_ = s;
    }

    double Length() const { return length_; }

    struct Place {
        double along = 0;     // metres from centre-line point 0 in driving order, 0 <= along < Length()
        double distance = 0;  // from the centre line
    };
    // Projects the point onto every segment and keeps the closest. With a first segment from (0,0)
    // to (100,0), the point (30,4) gets t = 0.3 there, so it lies 30 m along and 4 m off the line.
    Place Nearest(glm::vec2 point) const {
        // Squared distances compare the same way and spare a root per segment.
        double bestSquared = std::numeric_limits<double>::max();
        std::size_t bestSegment = 0;
        double bestT = 0;
        const glm::dvec2 p(point);
        for (std::size_t i = 0; i < loop_.size(); ++i) {
            const glm::dvec2 a(loop_[i]);
            const glm::dvec2 d = glm::dvec2(Next(i)) - a;
            const double span = glm::dot(d, d);
            // Clamping keeps the foot of the perpendicular within the segment. Two equal points in
            // a row make a segment of no length; t stays 0 then, which avoids a division by zero.
            const double t = span > 0 ? std::clamp(glm::dot(p - a, d) / span, 0.0, 1.0) : 0.0;
            const glm::dvec2 off = p - (a + d * t);
            const double squared = glm::dot(off, off);
            // The strict comparison keeps the earlier segment on a tie, as happens at a corner
            // shared by two segments.
            if (squared < bestSquared) {
                bestSquared = squared;
                bestSegment = i;
                bestT = t;
            }
        }
        // With no segments there is nothing to index below. The huge distance makes OnRoad refuse
        // the position.
        if (loop_.empty()) return {0, std::numeric_limits<double>::max()};
        const glm::dvec2 a(loop_[bestSegment]);
        const glm::dvec2 d = glm::dvec2(Next(bestSegment)) - a;
        // The end of the last segment is the same place as point 0. The remainder turns 300 + 100
        // on a 400 m lap into 0, which keeps the result below Length().
        return {std::fmod(start_[bestSegment] + bestT * std::sqrt(glm::dot(d, d)), length_),
                glm::distance(p, a + d * bestT)};
    }

    // Needs a loop with a length above 0.
    glm::dvec2 PointAt(double along) const {
        // One fmod keeps the sign of a negative distance, so the length is added and the remainder
        // taken again: -10 on a 400 m lap becomes 390.
        along = std::fmod(std::fmod(along, length_) + length_, length_);
        // Finds the first segment starting beyond the place and steps back one. With starts 0,
        // 100, 200, 300, the place 150 finds index 2 and so uses segment 1. The first start is 0
        // and along is never below it, so the step back cannot go under index 0.
        const auto it = std::upper_bound(start_.begin(), start_.end(), along);
        const std::size_t i = static_cast<std::size_t>(it - start_.begin()) - 1;
        const glm::dvec2 a(loop_[i]);
        const glm::dvec2 b(Next(i));
        const double span = glm::distance(a, b);
        return span > 0 ? a + (b - a) * ((along - start_[i]) / span) : a;
    }

    // The road's heading at a place, taken over a stretch either side so a corner has one direction.
    float HeadingAt(double along, double stretch) const {
        // Takes the direction of the chord between two points at equal distance before and after
        // the place. Exactly at a right-angled corner between long straights it lies at 45 degrees
        // to both. PointAt wraps, so this also works across the start line.
        const glm::dvec2 d = PointAt(along + stretch) - PointAt(along - stretch);
        return HeadingOf(glm::vec2(d));
    }

  private:
    glm::vec2 Next(std::size_t i) const { return loop_[(i + 1) % loop_.size()]; }

    // A reference, not a copy: the points must outlive this object and stay unchanged, or start_
    // and length_ no longer fit them.
    const std::vector<glm::vec2>& loop_;
    std::vector<double> start_;
    double length_ = 0;
};

// Ahead along the lap from one place to another, 0 <= result < length.
double Ahead(double from, double to, double length) {
    // On a 400 m lap, going from 390 to 10 gives 20 and staying in place gives 0. A small move
    // backwards, from 12 to 10, shows up as 398, nearly a whole lap.
    return std::fmod(to - from + length, length);
}

// A position a kart must reach: within the road's width of the centre line.
LapGeometry::Place OnRoad(const Node& node, glm::vec2 position, const TrackData& t, const LapGeometry& road) {
    // The track's width must already be filled in. The node serves only to name the field when the
    // position is refused.
    const LapGeometry::Place place = road.Nearest(position);
    // The extra centimetre lets a position on the very edge pass despite rounding: on a road 8 m
    // wide, up to 4.01 m from the centre line is accepted.
    if (place.distance > t.width / 2.0 + 0.01) {
        node.Fail("not on the road: " + Number(place.distance) +
                  " m from the centre line, more than half the road width (" + Number(t.width / 2.0) + " m)");
    }
    return place;
}

// Every checkpoint lies across the road, spans it and comes after the one before it, so a kart
// driving the lap meets each in turn; the last is the finish line at centre-line point 0.
void CheckCheckpoints(const std::vector<Node>& nodes, const TrackData& t, const LapGeometry& road) {
    const double length = road.Length();
    double previous = 0;  // the start line
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        // The nodes and the parsed checkpoints are paired by index, so all of them must have been
        // read in the same order before this runs.
        const TrackCheckpoint& cp = t.checkpoints[i];
        if (cp.width < t.width) {
            node["width"].Fail("expected at least the road width (" + Number(t.width) +
                               " m), so no kart can pass beside it");
        }
        const LapGeometry::Place place = OnRoad(node["position"], cp.position, t, road);
        const float road_heading = road.HeadingAt(place.along, t.width);
        // The remainder brings the difference into -180 to 180 before the sign is dropped:
        // headings of 350 and 10 are 20 degrees apart, not 340. A checkpoint facing back along the
        // road counts as 180 degrees off.
        const float skew = std::abs(std::remainder(cp.heading - road_heading, 360.0f));
        if (skew > kMaxCheckpointSkew) {
            node["heading"].Fail("expected to cross the road: it is " + Number(skew) +
                                 " degrees off the road's heading " + Number(road_heading) + " (at most " +
                                 Number(kMaxCheckpointSkew) + ")");
        }
        const bool last = i + 1 == nodes.size();
        if (last) {
            // The finish line may lie slightly before or after point 0, so the shorter way round
            // counts. On a 400 m lap, 398 is 2 m away and 3 is 3 m away.
            if (std::min(place.along, length - place.along) > t.width) {
                node["position"].Fail(
                    "expected the finish line across the road at centre-line point 0, found it " +
                    Number(place.along) + " m along the lap");
            }
            // Measured to the end of the lap and not to the checkpoint's own place, which may have
            // wrapped round to just above 0.
            if (length - previous < kMinCheckpointSpacing) {
                node["position"].Fail("expected at least " + Number(kMinCheckpointSpacing) +
                                      " m of road after the checkpoint before it");
            }
            break;
        }
        // Negative when a checkpoint lies before the previous one: 80 after 100 gives -20, which
        // the spacing test refuses. The first one is measured from the start line at 0.
        const double gap = place.along - previous;
        // The second condition keeps road free before the finish line. It also catches a
        // checkpoint placed just behind the start line, whose distance along the lap is close to
        // the full length.
        if (gap < kMinCheckpointSpacing || place.along > length - kMinCheckpointSpacing) {
            node["position"].Fail(
                "expected in driving order, at least " + Number(kMinCheckpointSpacing) +
                " m along the road after " +
                (i == 0 ? std::string("the start line") : "checkpoint " + std::to_string(i - 1)) +
                " and before the finish line; it lies " + Number(gap) + " m after it");
        }
        previous = place.along;
    }
}

// The computer drivers' route follows the road once round in driving order, in short steps.
void CheckRoute(const Node& node, const TrackData& t, const LapGeometry& road) {
    const auto points = node.Items(3, kMaxRoutePoints, "points");
    std::vector<double> along;
    along.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        along.push_back(OnRoad(points[i], t.route[i], t, road).along);
    double total = 0;
    for (std::size_t i = 0; i < along.size(); ++i) {
        // The last point is paired with the first, so the closing step of the route is held to the
        // same limit.
        const double step = Ahead(along[i], along[(i + 1) % along.size()], road.Length());
        if (step <= 0 || step > kMaxRouteStep) {
            // The complaint names the point being stepped to, since that is the one out of place.
            points[(i + 1) % points.size()].Fail(
                "expected the next point along the road in driving order, at most " + Number(kMaxRouteStep) +
                " m on from the one before; it is " + Number(step) + " m on");
        }
        total += step;
    }
    // Every step is positive and the route is closed, so the total is a whole number of laps apart
    // from rounding. A route that goes twice round a 400 m lap passes each step but totals 800 and
    // is refused here.
    if (std::abs(total - road.Length()) > 1.0) {
        node.Fail("expected to go once round the lap (" + Number(road.Length()) + " m), found " +
                  Number(total) + " m");
    }
}

// The record's place in the list decides what is allowed in it, so the caller passes the index and
// the total count.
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
    // The level list draws a level's number with two digit pictures.
    if (level.levelNumber > kMaxLevelNumber)
        number.Fail("level numbers run from 1 to " + std::to_string(kMaxLevelNumber));
    level.shortDescription = record["shortDescription"].String();
    level.longDescription = record["longDescription"].String();
    level.totalLaps = record["totalLaps"].Int(1, kMaxLaps);

    // True for the last three records: with 10 levels, indices 7, 8 and 9. Written as a sum
    // because count - 3 would wrap round in unsigned arithmetic for a shorter list.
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
    // Only racing levels are restricted; a battle level may carry any match type that has a known
    // name.
    if (!battle && *type == MatchType::Multiplayer) {
        typeNode.Fail("Multiplayer is set by the battle itself, not by a racing level");
    }
    level.matchType = *type;

    // Both pictures are optional and may be empty strings. An absent key leaves the member at its
    // default.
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
    // Lower values give a kart that cannot finish a race, or cannot take a bend.
    k.topSpeedKmh = kart["topSpeedKmh"].Float(kMinTopSpeedKmh, 400);
    k.acceleration = kart["acceleration"].Float(kMinAcceleration, 100);
    k.grip = kart["grip"].Float(0.3, 10);
    k.steering = kart["steering"].Float(5, 90);
    k.fuelCapacity = kart["fuelCapacity"].Positive(1000);
    k.fuelConsumption = kart["fuelConsumption"].Float(0, 100);
    const glm::vec3 c = kart["color"].Colour();
    k.color = {c.r, c.g, c.b};
    return k;
}

// Serves the time and the fuel pickups alike. The list may be empty, but its key must be there,
// and each value must be above 0.
std::vector<TrackPickup> ReadPickups(const Node& list) {
    std::vector<TrackPickup> pickups;
    for (const Node& p : list.Items(0, kMaxPickups, "pickups")) {
        p.Keys({"position", "value"});
        pickups.push_back({p["position"].Point(), p["value"].Positive(1000)});
    }
    return pickups;
}

// The order of reading matters: the width and the centre line come first, because the checks of
// checkpoints, spawn points and route measure against them. The first fault found ends the
// reading.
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
    // The colours are put in by position, so this order has to match the order of the palette's
    // members.
    t.palette = {palette["ground"].Colour(), palette["road"].Colour(), palette["kerb"].Colour(),
                 palette["verge"].Colour(),  palette["sky"].Colour(),  palette["fog"].Colour(),
                 palette["accent"].Colour()};

    const Node centerLine = root["centerLine"];
    t.centerLine = centerLine.Points(3, kMaxLinePoints);
    // Refers to t.centerLine itself, so the centre line must not be changed from here on.
    const LapGeometry road(t.centerLine);
    // Also rules out a loop whose points all coincide; its length of 0 would make the remainders
    // in LapGeometry meaningless.
    if (road.Length() < 50.0)
        centerLine.Fail("expected a lap of at least 50 m, found " + Number(road.Length()) + " m");

    const auto checkpoints = root["checkpoints"].Items(2, kMaxCheckpoints, "checkpoints");
    for (const Node& c : checkpoints) {
        c.Keys({"position", "heading", "width", "name"});
        t.checkpoints.push_back({c["position"].Point(), c["heading"].Heading(), c["width"].Positive(500)});
        // An author's name for it (the authoring tools write one); the race names them by order.
        if (c.Has("name")) c["name"].String();
    }
    CheckCheckpoints(checkpoints, t, road);
    for (const Node& s : root["spawnPoints"].Items(2, kMaxKarts, "spawn points")) {
        s.Keys({"position", "heading"});
        t.spawnPoints.push_back({s["position"].Point(), s["heading"].Heading()});
        // The place returned is not needed; the call is made for its refusal of a position off the
        // road.
        OnRoad(s["position"], t.spawnPoints.back().position, t, road);
    }
    const Node route = root["route"];
    t.route = route.Points(3, kMaxRoutePoints);
    CheckRoute(route, t, road);
    t.timePickups = ReadPickups(root["timePickups"]);
    t.fuelPickups = ReadPickups(root["fuelPickups"]);

    for (const Node& b : root["barriers"].Items(0, kMaxTrackItems, "barriers")) {
        b.Keys({"name", "position", "size", "heading", "collider"});
        TrackBarrier barrier;
        const Node name = b["name"];
        barrier.name = name.String();
        // A plain search that minds upper and lower case: "Tires_04" passes, "tires" does not.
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

    const auto walls = root["walls"].Items(1, 16, "walls");
    for (std::size_t i = 0; i < walls.size(); ++i) {
        const Node& w = walls[i];
        w.Keys({"side", "points"});
        const Node side = w["side"];
        const std::string sideName = side.String();
        if (i == 0 && sideName != "outer") side.Fail("expected \"outer\": the outer boundary comes first");
        if (i > 0 && sideName != "inner") side.Fail("expected \"inner\": a track has one outer boundary");
        TrackWall wall{i > 0, w["points"].Points(3, kMaxLinePoints)};
        // One-sided walls only stop karts coming from the road's side.
        const double area = SignedArea(wall.points);
        // An area of 0, as from points on one straight line, has no winding and is refused for
        // both kinds of wall.
        if (!wall.inner && area >= 0)
            w["points"].Fail("an outer wall must wind clockwise in the (x, z) plane");
        if (wall.inner && area <= 0)
            w["points"].Fail("an inner wall must wind counter-clockwise in the (x, z) plane");
        t.walls.push_back(std::move(wall));
    }

    t.finishPoint = root["finishPoint"].Point();

    for (const Node& e : root["finishEffects"].Items(0, kMaxTrackItems, "effects")) {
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

    for (const Node& s : root["scenery"].Items(0, kMaxTrackItems, "scenery items")) {
        s.Keys({"kind", "position", "heading", "scale"});
        const Node kind = s["kind"];
        TrackScenery item;
        item.kind = kind.String();
        // A footprint of 0 or less is taken to mean that the kind is not known.
        if (SceneryFootprint(item.kind) <= 0) kind.Fail("unknown scenery kind \"" + item.kind + "\"");
        item.position = s["position"].Point();
        item.heading = s["heading"].Heading();
        item.scale = s["scale"].Positive(100);
        t.scenery.push_back(std::move(item));
    }
    return t;
}

// Returns nothing and stops at the first fault. The settings are handed on as the parsed document,
// so users of them read the same keys that are checked here.
void CheckSettings(const Node& root) {
    root.Keys({"adUnitIds", "testAds", "deviceBlockList", "links", "notifications", "promotedGames"});
    const Node ads = root["adUnitIds"];
    ads.Keys({"appId", "banner", "rectBanner", "interstitial", "dynamicInterstitial", "rewarded", "appOpen"});
    // These names repeat the list given to Keys above. A name added only there would be allowed
    // but not required; one added only here would be refused as unknown whenever it is present.
    for (const char* key :
         {"appId", "banner", "rectBanner", "interstitial", "dynamicInterstitial", "rewarded", "appOpen"}) {
        ads[key].String();
    }
    root["testAds"].Bool();
    for (const Node& model : root["deviceBlockList"].Items(0, kMaxTrackItems, "device models"))
        model.String();
    const Node links = root["links"];
    links.Keys({"rateUs", "moreGames", "privacyPolicy", "youtube", "instagram", "facebook"});
    for (const char* key : {"rateUs", "moreGames", "privacyPolicy", "youtube", "instagram", "facebook"}) {
        links[key].Link();
    }
    const Node notes = root["notifications"];
    notes.Keys({"reminderTitle", "reminderTexts", "pushTitle", "pushMessages"});
    notes["reminderTitle"].String();
    for (const Node& text : notes["reminderTexts"].Items(1, kMaxTrackItems, "texts")) text.String();
    notes["pushTitle"].String();
    for (const Node& text : notes["pushMessages"].Items(1, kMaxTrackItems, "texts")) text.String();
    for (const Node& game : root["promotedGames"].Items(0, kMaxTrackItems, "games")) {
        game.Keys({"name", "link", "picture"});
        game["name"].String();
        game["link"].Link();
        // The field has to be there, though it may be empty.
        game["picture"].String(true);
    }
}

// A 128-bit digest of a run of bytes, taken eight at a time: far cheaper than parsing them, and any
// edit to a file changes it. It only ever decides whether a file needs checking again, so it
// guards against accidents, not against someone forging a record.
class Digest {
  public:
    void Add(std::string_view bytes) {
        // Putting the length in first keeps neighbouring runs apart: "ab" then "c" gives a
        // different sequence of words from "a" then "bc". It also separates a run from the same
        // run with zero bytes at its end, which the padded tail alone would not.
        Word(bytes.size());
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t w;
            // Copying the bytes avoids reading a 64-bit value from an address that may not be
            // aligned for it.
            std::memcpy(&w, bytes.data() + i, 8);
            Word(w);
        }
        // The last 0 to 7 bytes, padded with zeros. A run of 12 bytes gives one full word and a
        // tail holding 4; a run of 16 gives two words and a tail of 0.
        std::uint64_t tail = 0;
        if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
        Word(tail);
    }

    // Leaves the lanes untouched, so more bytes could be added afterwards. The text is 32 hex
    // digits, and the buffer has one more place for the closing zero.
    std::string Hex() const {
        char text[33];
        std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(Final(a_ ^ b_)),
                      static_cast<unsigned long long>(Final(b_ + a_)));
        return text;
    }

  private:
    // Two lanes with different steps; for a given word, each step maps its lane one to one.
    void Word(std::uint64_t w) {
        // The multiplier is odd, so multiplying modulo 2^64 can be undone and two different words
        // never take the lane from one state to the same next state.
        a_ = (a_ ^ w) * 0x9E3779B97F4A7C15ull;
        a_ ^= a_ >> 29;
        b_ = std::rotl(b_ + w, 31) * 0xC2B2AE3D27D4EB4Full;
    }
    // Spreads each input bit over the whole result. Each step can be undone, so different inputs
    // stay different.
    static std::uint64_t Final(std::uint64_t x) {
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

    std::uint64_t a_ = 0x243F6A8885A308D3ull;
    std::uint64_t b_ = 0x13198A2E03707344ull;
};

// The running program's build id (the linker's hash of its code), as bytes; empty when the program
// carries none. A pass of the checks is only remembered for the build that made it, so new rules
// never trust an old pass.
std::string ProgramBuildId() {
    std::string id;
    // Calls the function once for each loaded object until it returns a value other than 0. Every
    // path through it returns 1, so only the first object is looked at.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            // The first entry is the program itself.
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_NOTE) continue;
                const std::size_t align = segment.p_align > 4 ? segment.p_align : 4;
                // Rounds a size up to the alignment: with 4, a size of 5 becomes 8 and a size of 4
                // stays 4.
                const auto pad = [align](std::size_t n) { return (n + align - 1) / align * align; };
                // Segment addresses in the program header are relative to where the object was
                // loaded, so the load address is added.
                const char* p = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
                const char* end = p + segment.p_memsz;
                while (end - p >= static_cast<std::ptrdiff_t>(sizeof(ElfW(Nhdr)))) {
                    ElfW(Nhdr) note;
                    std::memcpy(&note, p, sizeof note);
                    const char* name = p + sizeof note;
                    const char* desc = name + pad(note.n_namesz);
                    const char* next = desc + pad(note.n_descsz);
                    // A note reaching past the segment ends the search before its contents are
                    // read. A next position that does not move forward would repeat the loop
                    // forever.
                    if (next > end || next <= p) break;
                    // The name's size of 4 includes its closing zero, and comparing 4 bytes checks
                    // that zero too.
                    if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                        std::memcmp(name, "GNU", 4) == 0) {
                        // The id is raw bytes and may contain zeros, so it is copied by length and
                        // not as a C string.
                        static_cast<std::string*>(out)->assign(desc, note.n_descsz);
                        return 1;
                    }
                    p = next;
                }
            }
            return 1;
        },
        &id);
    return id;
}

// A whole file's bytes, or nothing when it cannot be read or is over the size limit.
std::optional<std::string> ReadBytes(const std::string& file, std::uintmax_t limit) {
    // Gives nothing where ReadText would throw, because its caller can fall back on the full
    // check, which then names the fault.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    // The last, partly filled read sets the fail bit, yet its bytes count. A file of 20000 bytes
    // comes as 16384, then 3616 with the stream failed, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Tested after each piece, so an oversized file is given up early instead of being read to
        // its end.
        if (bytes.size() > limit) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

// What a record of a pass holds: this program's build and every checked file's name and bytes.
class PassKey {
  public:
    explicit PassKey(const std::string& build) { digest_.Add(build); }
    // Takes the name relative to the content directory, so a pass still holds when the directory
    // is moved. The order of the calls is part of the digest, so both users of this class must add
    // the files in the same order.
    void Add(const std::string& file, const std::string& bytes) {
        digest_.Add(file);
        digest_.Add(bytes);
    }
    std::string Text() const { return "tarnwheel content check passed\n" + digest_.Hex() + "\n"; }

  private:
    Digest digest_;
};

// Written beside the old record and renamed over it, so a reader sees the old or the new one whole.
void WritePassRecord(const std::string& record, const std::string& text) {
    // The process id keeps two running copies of the game from writing to the same temporary file.
    // Staying in the record's own directory keeps the rename within one file system.
    const std::string temporary = record + ".tmp" + std::to_string(::getpid());
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing before the test writes out what is still buffered, so a full disk shows up here
        // and not after the rename.
        out.close();
        if (!out) {
            // A failure is not reported: without a new record the next start simply makes the full
            // check again.
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::filesystem::rename(temporary, record, ec);
    if (ec) std::filesystem::remove(temporary, ec);
}

// Each file's checks, on text already read, so a pass can be keyed on exactly the bytes checked.
GameDataScriptable LevelsFrom(const std::string& file, const std::string& text) {
    const json doc = ParseJson(file, text);
    const Node root(file, doc, "");
    root.Keys({"levelSelectionData"});
    // Four is the smallest table that holds a racing level, as the last three records are arenas.
    const auto records =
        root["levelSelectionData"].Items(4, kMaxLevels, "records (racing levels, then three arenas)");
    GameDataScriptable data;
    for (std::size_t i = 0; i < records.size(); ++i) {
        data.levelSelectionData.push_back(ReadLevel(records[i], i, records.size()));
    }
    return data;
}

std::vector<KartProperties> KartsFrom(const std::string& file, const std::string& text) {
    const json doc = ParseJson(file, text);
    const Node root(file, doc, "");
    root.Keys({"karts"});
    std::vector<KartProperties> karts;
    // The race scene builds one player kart for each garage kart, and the stored "KartSelected"
    // indexes both lists.
    for (const Node& kart :
         root["karts"].Items(kPlayerKartCount, kPlayerKartCount, "karts (one for each player kart)"))
        karts.push_back(ReadKart(kart));
    return karts;
}

json SettingsFrom(const std::string& file, const std::string& text) {
    json doc = ParseJson(file, text);
    CheckSettings(Node(file, doc, ""));
    return doc;
}

std::string TrackPath(const std::string& contentDir, CountryNames country) {
    // A value without a name would otherwise lead to the file "tracks/.json" and a puzzling
    // complaint that it cannot be opened.
    if (*CountryName(country) == '\0') {
        throw ContentError(PathIn(contentDir, "tracks"), "",
                           "no track for country value " + std::to_string(static_cast<int>(country)));
    }
    return PathIn(contentDir, ContentLoader::TrackFile(country));
}

TrackData TrackFrom(const std::string& file, const std::string& text, CountryNames country) {
    const json doc = ParseJson(file, text);
    return ReadTrack(Node(file, doc, ""), country);
}

}  // namespace

GameDataScriptable ContentLoader::LoadLevels(const std::string& contentDir) {
    const std::string file = PathIn(contentDir, "levels.json");
    return LevelsFrom(file, ReadText(file));
}

std::vector<KartProperties> ContentLoader::LoadKarts(const std::string& contentDir) {
    const std::string file = PathIn(contentDir, "karts.json");
    return KartsFrom(file, ReadText(file));
}

std::string ContentLoader::TrackFile(CountryNames country) {
    return std::string("tracks/") + CountryName(country) + ".json";
}

// Applies the checks of a single track only. The rule that an arena needs a full set of spawn
// points depends on the level table and is tested in CheckAll.
TrackData ContentLoader::LoadTrack(const std::string& contentDir, CountryNames country) {
    const std::string file = TrackPath(contentDir, country);
    return TrackFrom(file, ReadText(file), country);
}

nlohmann::json ContentLoader::LoadSettings(const std::string& contentDir) {
    const std::string file = PathIn(contentDir, "settings.json");
    return SettingsFrom(file, ReadText(file));
}

ContentLoader::Check ContentLoader::CheckAll(const std::string& contentDir, const std::string& passRecord) {
    // The level table is always checked: it names the tracks, and so the files a pass covers.
    const std::string levelsFile = PathIn(contentDir, "levels.json");
    // Read once and kept, so the text that is checked is the same text that goes into both keys
    // below.
    const std::string levelsText = ReadText(levelsFile);
    const GameDataScriptable levels = LevelsFrom(levelsFile, levelsText);
    // Sets drop the repeats when several levels share a country, and they give a fixed order. The
    // digest and the choice of the fault to report both depend on that order.
    std::set<CountryNames> countries;
    std::set<CountryNames> arenas;
    const std::size_t count = levels.levelSelectionData.size();
    for (std::size_t i = 0; i < count; ++i) {
        countries.insert(levels.levelSelectionData[i].country);
        if (i + 3 >= count) arenas.insert(levels.levelSelectionData[i].country);
    }
    // Nothing is remembered for a program without a build id: a rebuild could not be told apart.
    const std::string build = passRecord.empty() ? std::string() : ProgramBuildId();
    const bool remember = !build.empty();
    const std::string kartsFile = PathIn(contentDir, "karts.json");
    const std::string settingsFile = PathIn(contentDir, "settings.json");
    if (remember) {
        PassKey key(build);
        key.Add("levels.json", levelsText);
        // Once one file cannot be read, the rest are passed over and the full check runs, which
        // reports the fault properly.
        bool readable = true;
        const auto add = [&](const std::string& name, const std::string& file) {
            if (!readable) return;
            const auto bytes = ReadBytes(file, kMaxFileBytes);
            readable = bytes.has_value();
            if (readable) key.Add(name, *bytes);
        };
        add("karts.json", kartsFile);
        add("settings.json", settingsFile);
        for (CountryNames country : countries) add(TrackFile(country), TrackPath(contentDir, country));
        // A missing or oversized record gives an empty optional, which never equals the text, so
        // it leads to the full check like an outdated one.
        if (readable && ReadBytes(passRecord, 4096) == key.Text()) return Check::Remembered;
    }

    // The full check. What it reads is what the record of its pass is keyed on.
    PassKey key(build);
    // The files go in here in the same order as above: levels, karts, settings, then tracks by
    // country. With another order a stored pass would never match.
    key.Add("levels.json", levelsText);
    const std::string kartsText = ReadText(kartsFile);
    // The karts themselves are not needed here; the call is made for the ContentError it throws on
    // a fault.
    KartsFrom(kartsFile, kartsText);
    key.Add("karts.json", kartsText);
    const std::string settingsText = ReadText(settingsFile);
    SettingsFrom(settingsFile, settingsText);
    key.Add("settings.json", settingsText);
    // Each track is read and checked on a thread of its own; the first fault in country order is
    // the one reported, as when they were checked one after another.
    struct Checked {
        TrackData track;
        std::string text;
    };
    // Should an exception leave the loop below, destroying these futures waits for the threads
    // still running. That is why the tasks may hold contentDir by reference.
    std::vector<std::pair<CountryNames, std::future<Checked>>> tracks;
    for (CountryNames country : countries)
        tracks.emplace_back(country,
                            std::async(std::launch::async | std::launch::deferred, [&contentDir, country] {
                                const std::string file = TrackPath(contentDir, country);
                                std::string text = ReadText(file);
                                // Values in braces are evaluated from left to right, so the text
                                // has been parsed before it is moved into the result.
                                return Checked{TrackFrom(file, text, country), std::move(text)};
                            }));
    for (auto& [country, pending] : tracks) {
        // Throws again here whatever the task threw. The futures are visited in country order, so
        // the fault reported does not depend on which thread finished first.
        const Checked checked = pending.get();
        const TrackData& track = checked.track;
        // The battle is won when four karts are out, so it needs its full field of six.
        if (arenas.count(country) && track.spawnPoints.size() != static_cast<std::size_t>(kMaxKarts)) {
            throw ContentError(TrackPath(contentDir, country), "spawnPoints",
                               "expected " + std::to_string(kMaxKarts) +
                                   " spawn points on a battle arena (the battle ends when " +
                                   std::to_string(kMaxKarts - 2) + " karts are out), found " +
                                   std::to_string(track.spawnPoints.size()));
        }
        key.Add(TrackFile(country), checked.text);
    }
    // Reached only when every check has passed, so a record is never written for faulty content.
    if (remember) WritePassRecord(passRecord, key.Text());
    return Check::Full;
}

// Checks only that the file is readable, within the size limit and valid JSON; the fields are left
// to the caller.
json ContentLoader::ReadFile(const std::string& file) {
    return ReadJson(file);
}
