#include "vehicle/WaypointRoute.h"

namespace tw {

int WaypointRoute::Count() const { return static_cast<int>(points.size()); }
glm::vec3 WaypointRoute::Point(int i) const {
    int n = Count();
    if (n == 0) return glm::vec3(0.0f);
    return points[static_cast<size_t>(((i % n) + n) % n)];
}
int WaypointRoute::NearestIndex(const glm::vec3&) const { return 0; }
float WaypointRoute::Length() const { return 0.0f; }
float WaypointRoute::DistanceAlong(const glm::vec3&) const { return 0.0f; }
glm::vec3 WaypointRoute::PointAtDistance(float) const { return Point(0); }

}  // namespace tw
