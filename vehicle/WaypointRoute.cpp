/*
 * Turns positions in the ground plane into distances along a chain of waypoints, and such
 * distances back into points and headings. Both directions rest on a table of cumulative
 * distances, rebuilt when the points or the loop flag change. A distance is wrapped or clamped,
 * its segment found in the table and the point interpolated there; a position is projected onto
 * segments and the closest projection wins. Headings come from two nearby route points, and the
 * bend table from pairs of headings. The tables are mutable caches filled from const methods.
 */
#include "vehicle/WaypointRoute.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Time.h"

namespace tw {
namespace {
// The result's y holds the world z, which matters wherever a flat vector is turned back into a 3D
// one.
glm::vec2 Flat(const glm::vec3& p) {
    return {p.x, p.z};
}
}  // namespace

int WaypointRoute::Count() const {
    return static_cast<int>(points.size());
}

// The second modulo brings negative indices into range: with 4 points, -1 gives 3. A loop's
// closing segment relies on the wrap, since its end, Point(n), is Point(0).
glm::vec3 WaypointRoute::Point(int i) const {
    const int n = Count();
    if (i >= 0 && i < n) return points[static_cast<size_t>(i)];
    if (n == 0) return glm::vec3(0.0f);
    return points[static_cast<size_t>(((i % n) + n) % n)];
}

int WaypointRoute::SegmentCount() const {
    const int n = Count();
    if (n < 2) return 0;
    return loop ? n : n - 1;
}

const std::vector<float>& WaypointRoute::Stations() const {
    // Drivers ask many times a frame; the points are scene data that rarely change. Whether they
    // did is checked in full once a frame (and whenever their number or storage changes).
    if (stationsValid_ && cachedLoop_ == loop && cachedPoints_.size() == points.size() &&
        cachedData_ == points.data() && (checkedFrame_ == Time::frameCount || cachedPoints_ == points)) {
        checkedFrame_ = Time::frameCount;
        return stations_;
    }
    // The number rises only when the contents or the loop flag differ. Equal points in moved
    // storage rebuild the table but keep the revision, so what callers built from it stays good.
    if (!stationsValid_ || cachedLoop_ != loop || cachedPoints_ != points) ++revision_;
    const int segments = SegmentCount();
    // One entry more than there are segments, so back() is valid and 0 even on an empty route. A
    // looped square with 10 m sides gives 0, 10, 20, 30, 40.
    stations_.assign(static_cast<size_t>(segments) + 1, 0.0f);
    for (int i = 0; i < segments; ++i)
        stations_[static_cast<size_t>(i) + 1] =
            stations_[static_cast<size_t>(i)] + glm::distance(Flat(Point(i)), Flat(Point(i + 1)));
    // The sums carry any infinity or NaN through to the last entry, so testing that one covers
    // them all.
    stationsOrdered_ = std::isfinite(stations_.back());
    for (size_t i = 1; i < stations_.size() && stationsOrdered_; ++i)
        stationsOrdered_ = stations_[i] >= stations_[i - 1];
    cachedPoints_ = points;
    // Kept only to be compared with the current storage, never read through.
    cachedData_ = points.data();
    cachedLoop_ = loop;
    stationsValid_ = true;
    checkedFrame_ = Time::frameCount;
    return stations_;
}

int WaypointRoute::NearestIndex(const glm::vec3& p) const {
    int best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (int i = 0; i < Count(); ++i) {
        const glm::vec2 d = Flat(points[static_cast<size_t>(i)]) - Flat(p);
        const float dd = glm::dot(d, d);
        if (dd < bestD) {
            bestD = dd;
            best = i;
        }
    }
    return best;
}

float WaypointRoute::Length() const {
    return Stations().back();
}

float WaypointRoute::Wrap(float d) const {
    return WrapTo(d, Length());
}

// On a loop of length 40, 45 becomes 5, and -5 becomes 35 because fmod keeps the sign. An open
// route clamps these to 40 and 0.
float WaypointRoute::WrapTo(float d, float length) const {
    if (length <= 0.0f || !std::isfinite(d)) return 0.0f;
    if (!loop) return std::clamp(d, 0.0f, length);
    if (d >= 0.0f && d < length) return d;  // what fmod gives, without its cost
    d = std::fmod(d, length);
    return d < 0.0f ? d + length : d;
}

// Clamping t keeps the nearest point on the segment, and a segment of no length uses its start.
// For a segment from (0,0) to (10,0) that starts at station 20, the point (4,3) gives t 0.4, a
// squared distance of 9 and the result 24.
float WaypointRoute::Project(const glm::vec3& p, const std::vector<float>& stations, int segment,
                             float* distSq) const {
    const glm::vec2 a = Flat(Point(segment));
    const glm::vec2 b = Flat(Point(segment + 1));
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(Flat(p) - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec2 q = a + ab * t;
    *distSq = glm::dot(Flat(p) - q, Flat(p) - q);
    const size_t i = static_cast<size_t>(segment);
    return stations[i] + (stations[i + 1] - stations[i]) * t;
}

float WaypointRoute::DistanceAlong(const glm::vec3& p) const {
    const int segments = SegmentCount();
    if (segments == 0) return 0.0f;
    const auto& stations = Stations();
    float best = 0.0f;
    float bestD = std::numeric_limits<float>::max();
    for (int i = 0; i < segments; ++i) {
        float dd = 0.0f;
        const float s = Project(p, stations, i, &dd);
        if (dd < bestD) {
            bestD = dd;
            best = s;
        }
    }
    return best;
}

float WaypointRoute::DistanceAlongNear(const glm::vec3& p, float hint, float window) const {
    return DistanceAlongNear(p, hint, window, nullptr);
}

float WaypointRoute::DistanceAlongNear(const glm::vec3& p, float hint, float window, int* segment) const {
    const int segments = SegmentCount();
    if (segments == 0) return 0.0f;
    const auto& stations = Stations();
    const float length = stations.back();
    // A window of half the route or more reaches all the way round a loop, so a full scan does the
    // job. *segment is left as it was on this path.
    if (!std::isfinite(hint) || !std::isfinite(window) || window * 2.0f >= length) return DistanceAlong(p);
    hint = WrapTo(hint, length);
    // Distance from the hint the shorter way round: on a loop of 40 with the hint at 38, station 1
    // is 3 away, not 37.
    auto gap = [&](float s) {
        float g = std::abs(s - hint);
        if (loop) g = std::min(g, length - g);
        return g;
    };
    // Start from the segment the hint lies on and work outwards both ways until the segments
    // leave the window: the cost follows the window, not the length of the route.
    const int home = SegmentAt(stations, hint, segment);
    // Stays the answer if no projection falls inside the window.
    float best = hint;
    float bestD = std::numeric_limits<float>::max();
    auto consider = [&](int i) {
        float dd = 0.0f;
        const float s = Project(p, stations, i, &dd);
        if (gap(s) <= window && dd < bestD) {
            bestD = dd;
            best = s;
        }
    };
    auto outside = [&](int i) {
        const size_t k = static_cast<size_t>(i);
        return gap(stations[k]) > window && gap(stations[k + 1]) > window;
    };
    // Taken without the outside test: both ends of a long segment can lie beyond the window while
    // the hint sits in its middle.
    consider(home);
    // Counted across both walks, so on a loop they cannot meet and consider a segment twice.
    int visited = 1;
    // Forwards: segments after home, wrapping on a loop.
    for (int step = 1; visited < segments; ++step, ++visited) {
        int i = home + step;
        if (i >= segments) {
            if (!loop) break;
            i -= segments;
        }
        if (outside(i)) break;
        consider(i);
    }
    const int forwardVisited = visited;
    for (int step = 1; visited < segments; ++step, ++visited) {
        int i = home - step;
        if (i < 0) {
            if (!loop) break;
            i += segments;
        }
        if (outside(i)) break;
        consider(i);
    }
    (void)forwardVisited;
    return best;
}

glm::vec3 WaypointRoute::PointAtDistance(float d) const {
    return PointOn(Stations(), d, nullptr);
}

glm::vec3 WaypointRoute::PointAtDistance(float d, int* segment) const {
    return PointOn(Stations(), d, segment);
}

// Walks a few steps from the hint, or searches the table. With stations 0, 10, 20, 30, 40, d 25
// and hint 1, the walk steps once to 2, as the search would. The hint is clamped first, so a stale
// one costs time but does not change the result.
int WaypointRoute::SegmentAt(const std::vector<float>& stations, float d, int* hint) const {
    const int segments = static_cast<int>(stations.size()) - 1;
    // The last station at or before d (-1 when none): what upper_bound finds, one before.
    int k = -2;
    if (hint && stationsOrdered_) {
        k = std::clamp(*hint, 0, segments);
        constexpr int kMostSteps = 6;
        int steps = 0;
        while (steps < kMostSteps && k + 1 <= segments && stations[static_cast<size_t>(k) + 1] <= d)
            ++k, ++steps;
        while (steps < kMostSteps && k >= 0 && stations[static_cast<size_t>(k)] > d) --k, ++steps;
        if (steps == kMostSteps) k = -2;  // too far from the hint: search
    }
    if (k == -2)
        k = static_cast<int>(std::upper_bound(stations.begin(), stations.end(), d) - stations.begin()) - 1;
    // At d equal to the full length k is one past the last segment, so the end of the route
    // belongs to that segment.
    const int i = std::clamp(k, 0, segments - 1);
    if (hint) *hint = i;
    return i;
}

glm::vec3 WaypointRoute::PointOn(const std::vector<float>& stations, float d, int* hint) const {
    const int segments = SegmentCount();
    if (segments == 0) return Point(0);
    d = WrapTo(d, stations.back());
    const int i = SegmentAt(stations, d, hint);
    const size_t k = static_cast<size_t>(i);
    const float span = stations[k + 1] - stations[k];
    const float t = span > 0.0f ? std::clamp((d - stations[k]) / span, 0.0f, 1.0f) : 0.0f;
    return glm::mix(Point(i), Point(i + 1), t);
}

glm::vec3 WaypointRoute::DirectionAtDistance(float d) const {
    return DirectionAtDistance(d, nullptr);
}

glm::vec3 WaypointRoute::DirectionAtDistance(float d, int* segment) const {
    const auto& stations = Stations();
    const float length = stations.back();
    if (length <= 0.0f) return {0.0f, 0.0f, 1.0f};
    // Samples 1 m either side, less on a short route so that they stay at most half a lap apart.
    // Near a corner the heading therefore blends the two segments.
    const float h = std::min(1.0f, length * 0.25f);
    const glm::vec2 ahead = Flat(PointOn(stations, d + h, segment));
    glm::vec2 dir = ahead - Flat(PointOn(stations, d - h, segment));
    const float len = glm::length(dir);
    if (len < 1e-6f) return {0.0f, 0.0f, 1.0f};
    dir /= len;
    return {dir.x, 0.0f, dir.y};
}

// Stations() must run first, as it is what notices a change and raises the number.
unsigned long long WaypointRoute::Revision() const {
    Stations();
    return revision_;
}

const WaypointRoute::Bends& WaypointRoute::BendsAlong(float span) const {
    const auto& stations = Stations();
    // Comparing bits lets a NaN span match itself, so its empty result is kept too. Asking for
    // another span overwrites the table that earlier references point to.
    if (bendsRevision_ == revision_ && std::bit_cast<uint32_t>(bends_.span) == std::bit_cast<uint32_t>(span))
        return bends_;
    bendsRevision_ = revision_;
    bends_.span = span;
    bends_.spacing = 0.0f;
    bends_.curvature.clear();
    const float length = stations.back();
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(span)) return bends_;
    constexpr float kMostStations = 65536.0f;
    // A length of 40.5 gives 41 intervals of about 0.988 m; beyond the cap the spacing grows
    // instead of the table.
    const int intervals = static_cast<int>(std::clamp(std::ceil(length), 1.0f, kMostStations));
    bends_.spacing = length / static_cast<float>(intervals);
    // On a loop the last station would repeat the first.
    const int count = loop ? intervals : intervals + 1;
    bends_.curvature.resize(static_cast<size_t>(count));
    // Separate hints, because the two samples are 2 * span apart and each advances steadily on its
    // own.
    int behind = 0, ahead = 0;
    for (int i = 0; i < count; ++i) {
        const float at = static_cast<float>(i) * bends_.spacing;
        const glm::vec3 d0 = DirectionAtDistance(at - span, &behind);
        const glm::vec3 d1 = DirectionAtDistance(at + span, &ahead);
        // Rounding can push the dot product of two unit headings just past 1, where acos gives
        // NaN. The angle has no sign, so left and right bends read alike.
        const float turn = std::acos(std::clamp(d0.x * d1.x + d0.z * d1.z, -1.0f, 1.0f));
        // A quarter turn (1.571) with a span of 5 gives about 0.157 per metre.
        bends_.curvature[static_cast<size_t>(i)] = turn / (2.0f * span);
    }
    return bends_;
}

}  // namespace tw
