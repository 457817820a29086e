/*
 * Supplies the geometry helpers behind a track: lap length, conversion between headings and ground
 * directions, and the table of scenery sizes. SceneryKinds and SceneryFootprint read the same
 * table, so a new entry reaches both.
 */
#include "race/TrackData.h"

#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

namespace {

// The track generator (scripts/gen_tracks.py) places scenery with the same radii.
const std::vector<std::pair<std::string, float>>& FootprintTable() {
    static const std::vector<std::pair<std::string, float>> table = {
        {"temple", 9.0f},     {"palm", 1.5f},       {"tukTukStall", 3.5f}, {"pagoda", 7.0f},
        {"stiltHouse", 5.0f}, {"dune", 18.0f},      {"tower", 9.0f},       {"pagodaGate", 6.0f},
        {"hill", 28.0f},      {"neonBlock", 10.0f}, {"jungleTree", 5.0f},  {"billboard", 5.0f},
        {"cityBlock", 14.0f}, {"pine", 2.5f},       {"stand", 14.0f},      {"lightTower", 2.0f},
    };
    return table;
}

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

}  // namespace

float TrackData::LapLength() const {
    float total = 0;
    for (std::size_t i = 0; i < centerLine.size(); ++i) {
        // The modulo joins the last point to the first: a 10 by 20 rectangle of four points
        // measures 60.
        total += glm::distance(centerLine[i], centerLine[(i + 1) % centerLine.size()]);
    }
    return total;
}

glm::vec2 HeadingDirection(float headingDegrees) {
    const float h = headingDegrees * kDegreesToRadians;
    return {std::sin(h), std::cos(h)};
}

float HeadingOf(glm::vec2 direction) {
    // atan2 takes x first because heading 0 faces +z: direction (1, 0) gives 90, and (-1, 0) gives
    // -90, which becomes 270.
    float h = std::atan2(direction.x, direction.y) / kDegreesToRadians;
    if (h < 0) h += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which lies outside the
    // promised range.
    return h >= 360.0f ? 0.0f : h;
}

const std::vector<std::string>& SceneryKinds() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> names;
        for (const auto& [name, radius] : FootprintTable()) names.push_back(name);
        return names;
    }();
    return kinds;
}

float SceneryFootprint(std::string_view kind) {
    for (const auto& [name, radius] : FootprintTable()) {
        if (name == kind) return radius;
    }
    return 0.0f;
}
