#include "vehicle/WaypointRoute.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/vehicle/VehicleTestWorld.h"

namespace tw::testing {
namespace {

class WaypointRouteTest : public VehicleWorld {
  protected:
    WaypointRoute* route = nullptr;
    void BuildRoute(std::vector<glm::vec3> pts, bool loop = true) {
        Build([&](Scene& s) {
            route = s.CreateObject("Route")->AddComponent<WaypointRoute>();
            route->points = pts;
            route->loop = loop;
        });
    }
};

// A 10 x 20 rectangle, driven (0,0) -> (10,0) -> (10,20) -> (0,20) -> back; its y is ignored.
const std::vector<glm::vec3> kBox = {{0, 0, 0}, {10, 5, 0}, {10, 0, 20}, {0, 0, 20}};

TEST_F(WaypointRouteTest, MeasuresAndWrapsAClosedRoute) {
    BuildRoute(kBox);
    EXPECT_EQ(route->Count(), 4);
    EXPECT_FLOAT_EQ(route->Length(), 60.0f);
    EXPECT_EQ(route->Point(5), kBox[1]);
    EXPECT_EQ(route->Point(-1), kBox[3]);

    struct Case {
        float distance;
        glm::vec2 point;  // x, z
    };
    for (const Case& c : {Case{0.0f, {0, 0}}, Case{15.0f, {10, 5}}, Case{35.0f, {5, 20}}, Case{65.0f, {5, 0}},
                          Case{-5.0f, {0, 5}}}) {
        const glm::vec3 p = route->PointAtDistance(c.distance);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f) << c.distance;
        EXPECT_NEAR(p.z, c.point.y, 1e-4f) << c.distance;
    }
    EXPECT_NEAR(route->DistanceAlong({11.0f, 9.0f, 12.0f}), 22.0f, 1e-4f);
    EXPECT_NEAR(route->DistanceAlong({-3.0f, 0.0f, 10.0f}), 50.0f, 1e-4f);
    EXPECT_EQ(route->NearestIndex({9.0f, 0.0f, 19.0f}), 2);
    const glm::vec3 heading = route->DirectionAtDistance(15.0f);
    EXPECT_NEAR(heading.z, 1.0f, 1e-4f);
}

TEST_F(WaypointRouteTest, OpenRouteClampsAtItsEnds) {
    BuildRoute(kBox, false);
    EXPECT_FLOAT_EQ(route->Length(), 40.0f);
    EXPECT_NEAR(route->PointAtDistance(100.0f).x, 0.0f, 1e-4f);
    EXPECT_NEAR(route->PointAtDistance(100.0f).z, 20.0f, 1e-4f);
    EXPECT_NEAR(route->PointAtDistance(-3.0f).x, 0.0f, 1e-4f);
    EXPECT_NEAR(route->DistanceAlong({-3.0f, 0.0f, 10.0f}), 0.0f, 1e-4f);
}

TEST_F(WaypointRouteTest, NearbySearchKeepsItsPlaceWhereTheRouteDoublesBack) {
    // A hairpin: out along z = 0, back along z = 3.
    BuildRoute({{0, 0, 0}, {50, 0, 0}, {50, 0, 3}, {0, 0, 3}});
    const glm::vec3 between(20.0f, 0.0f, 1.4f);  // nearer the outward leg, but driving the return leg
    EXPECT_NEAR(route->DistanceAlong(between), 20.0f, 1e-3f);
    EXPECT_NEAR(route->DistanceAlongNear(between, 82.0f, 10.0f), 83.0f, 1e-3f);
}

// A caller's segment only gives the search a head start: whatever it holds (stale, far away, out of
// range), the answers are bit for bit those of a search of the whole route.
TEST_F(WaypointRouteTest, QueriesFromACallersSegmentAnswerExactlyAsAFullSearch) {
    std::vector<glm::vec3> wiggle;
    for (int i = 0; i < 40; ++i)
        wiggle.emplace_back(std::cos(i * 0.157f) * 60.0f + (i % 3) * 0.7f, 0.0f,
                            std::sin(i * 0.157f) * 35.0f);
    wiggle.push_back(wiggle.back());  // a segment of no length
    for (bool loop : {true, false}) {
        BuildRoute(wiggle, loop);
        const float length = route->Length();
        for (int start : {0, 17, 39, -5, 1000}) {
            int segment = start;
            // Walking forwards and back in small and large steps, off both ends and round the loop.
            for (float d : {0.0f, 1.5f, 3.0f, 7.5f, 40.0f, 39.0f, length - 0.5f, length, length + 2.0f, -3.0f,
                            -length * 1.5f, 250.0f, 12.0f, 12.0f}) {
                SCOPED_TRACE(::testing::Message() << "loop " << loop << " from " << start << " at " << d);
                EXPECT_EQ(route->PointAtDistance(d, &segment), route->PointAtDistance(d));
                EXPECT_EQ(route->DirectionAtDistance(d, &segment), route->DirectionAtDistance(d));
                const glm::vec3 near = route->PointAtDistance(d + 0.7f) + glm::vec3(1.5f, 0.0f, -0.5f);
                EXPECT_EQ(route->DistanceAlongNear(near, d, 6.0f, &segment),
                          route->DistanceAlongNear(near, d, 6.0f));
                EXPECT_GE(segment, 0);
                EXPECT_LT(segment, route->Count());
            }
        }
    }
}

// The bends a driver plans with: a circle bends by one over its radius all the way round, a
// straight not at all, and a route whose points change is read afresh.
TEST_F(WaypointRouteTest, BendsAlongTheRouteFollowItsShapeAndItsChanges) {
    std::vector<glm::vec3> circle;
    for (int i = 0; i < 90; ++i)
        circle.emplace_back(std::cos(i * 0.0698132f) * 30.0f, 0.0f, std::sin(i * 0.0698132f) * 30.0f);
    const std::vector<glm::vec3> straight = {{0, 0, 0}, {0, 0, 40.5f}, {0, 0, 80.0f}};
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        bool loop;
        float low, high;  // every station's curvature, 1/m
    };
    for (const Case& c : {Case{"circle", circle, true, 0.95f / 30.0f, 1.05f / 30.0f},
                          Case{"straight", straight, false, 0.0f, 1e-6f}}) {
        SCOPED_TRACE(c.name);
        BuildRoute(c.points, c.loop);
        const WaypointRoute::Bends& bends = route->BendsAlong(4.0f);
        // About a metre apart, one lap on a loop, both ends of an open route.
        const float length = route->Length();
        ASSERT_GT(bends.spacing, 0.9f);
        ASSERT_LE(bends.spacing, 1.0f);
        EXPECT_NEAR(bends.spacing * static_cast<float>(bends.curvature.size() - (c.loop ? 0 : 1)), length,
                    1e-2f);
        for (float k : bends.curvature) {
            EXPECT_GE(k, c.low);
            EXPECT_LE(k, c.high);
        }
    }

    // Bend the far end of the straight round a right angle: the new corner shows, where it is.
    const unsigned long long before = route->Revision();
    route->points.push_back({40.0f, 0.0f, 80.0f});
    EXPECT_NE(route->Revision(), before);
    const WaypointRoute::Bends& bent = route->BendsAlong(4.0f);
    const size_t corner = static_cast<size_t>(std::lround(80.0f / bent.spacing));
    ASSERT_LT(corner, bent.curvature.size());
    EXPECT_NEAR(bent.curvature[corner], 1.5707963f / 8.0f, 1e-3f);
    EXPECT_EQ(bent.curvature[corner - 10], 0.0f);
    EXPECT_EQ(bent.curvature[corner + 10], 0.0f);
    const unsigned long long after = route->Revision();
    EXPECT_EQ(route->Revision(), after) << "nothing changed since";

    // Nothing to read on a route without a length, or with a point that is not a number.
    route->points = {{1, 0, 1}, {1, 0, 1}};
    EXPECT_TRUE(route->BendsAlong(4.0f).curvature.empty());
    route->points = {{0, 0, 0}, {std::nanf(""), 0, 5}, {0, 0, 9}};
    EXPECT_TRUE(route->BendsAlong(4.0f).curvature.empty());
}

TEST_F(WaypointRouteTest, EmptyAndSinglePointRoutesAreHarmless) {
    BuildRoute({});
    EXPECT_EQ(route->Length(), 0.0f);
    EXPECT_EQ(route->PointAtDistance(10.0f), glm::vec3(0.0f));
    EXPECT_EQ(route->DistanceAlong({1, 2, 3}), 0.0f);
    EXPECT_EQ(route->NearestIndex({1, 2, 3}), 0);
    route->points = {{4, 0, 4}};
    EXPECT_EQ(route->PointAtDistance(7.0f), glm::vec3(4, 0, 4));
    EXPECT_EQ(route->Point(3), glm::vec3(4, 0, 4));
}

}  // namespace
}  // namespace tw::testing
