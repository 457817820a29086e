#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

// A route of points in the ground plane (y ignored), closed when loop is set.
class WaypointRoute : public Component {
public:
    std::vector<glm::vec3> points;
    bool loop = true;

    int Count() const;
    glm::vec3 Point(int i) const;  // wraps
    int NearestIndex(const glm::vec3& p) const;
    float Length() const;
    // Distance along the route of the point on it nearest to p.
    float DistanceAlong(const glm::vec3& p) const;
    // Wraps on a loop, clamps otherwise.
    glm::vec3 PointAtDistance(float d) const;
};

}  // namespace tw
