#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

// A route of points in the ground plane (distances ignore y), closed when loop is set.
class WaypointRoute : public Component {
  public:
    std::vector<glm::vec3> points;
    bool loop = true;

    int Count() const;
    glm::vec3 Point(int i) const;  // wraps; the origin on an empty route
    int NearestIndex(const glm::vec3& p) const;
    float Length() const;
    // Distance along the route of the point on it nearest to p.
    float DistanceAlong(const glm::vec3& p) const;
    // The same, but only looking within `window` metres of `hint` along the route, so a driver
    // keeps its place where the route passes close to itself.
    float DistanceAlongNear(const glm::vec3& p, float hint, float window) const;
    // The same, starting the search for the hint's segment from *segment (see below).
    float DistanceAlongNear(const glm::vec3& p, float hint, float window, int* segment) const;
    // Wraps on a loop, clamps otherwise.
    glm::vec3 PointAtDistance(float d) const;
    // Unit heading of the route at that distance, in the ground plane.
    glm::vec3 DirectionAtDistance(float d) const;
    // The same two, starting the search for d's segment from *segment and leaving there the one
    // found: a caller stepping along the route pays a step or two instead of a search of it all.
    glm::vec3 PointAtDistance(float d, int* segment) const;
    glm::vec3 DirectionAtDistance(float d, int* segment) const;
    // Distance into [0, Length()) on a loop, clamped on an open route.
    float Wrap(float d) const;

    // How sharply the route bends along its length, for planning ahead. Stations sit `spacing`
    // metres apart from the start, about a metre (one lap on a loop; the start to the end, both
    // included, otherwise). At each, the angle in radians between the headings `span` metres
    // behind and ahead, per metre of route between them. Empty on a route with no length (or
    // one that is not finite). Worked out on first use and kept until the points change or
    // another span is asked for.
    struct Bends {
        float span = 0.0f;
        float spacing = 0.0f;
        std::vector<float> curvature;
    };
    const Bends& BendsAlong(float span) const;
    // A new number whenever the points or `loop` have changed: whatever a caller built from the
    // route stays good while this holds.
    unsigned long long Revision() const;

  private:
    int SegmentCount() const;
    // Cumulative distance at the start of each segment, plus the total at the end.
    const std::vector<float>& Stations() const;
    float WrapTo(float d, float length) const;
    glm::vec3 PointOn(const std::vector<float>& stations, float d, int* hint) const;
    int SegmentAt(const std::vector<float>& stations, float d, int* hint) const;
    float Project(const glm::vec3& p, const std::vector<float>& stations, int segment, float* distSq) const;

    mutable std::vector<float> stations_;
    mutable std::vector<glm::vec3> cachedPoints_;
    mutable bool cachedLoop_ = true;
    mutable const glm::vec3* cachedData_ = nullptr;
    mutable long long checkedFrame_ = -1;
    mutable bool stationsValid_ = false;
    mutable bool stationsOrdered_ = false;  // finite and never decreasing: a walk finds what a search does
    mutable unsigned long long revision_ = 0;
    mutable Bends bends_;
    mutable unsigned long long bendsRevision_ = 0;  // 0: not worked out
};

}  // namespace tw
