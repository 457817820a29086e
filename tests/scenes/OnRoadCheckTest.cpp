#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scenes/GamePlayScene.h"

namespace {

// A closed loop of n points round an ellipse (a circuit's centre line).
std::vector<glm::vec2> Ellipse(glm::vec2 centre, float rx, float ry, int n) {
    std::vector<glm::vec2> loop;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        loop.push_back(centre + glm::vec2(rx * std::cos(a), ry * std::sin(a)));
    }
    return loop;
}

// A kart's path: round the loop at a given distance off the centre line, with a wobble across it
// (in and out of reach), and now and then a jump (a kart put back elsewhere).
std::vector<glm::vec2> Path(glm::vec2 centre, float rx, float ry, float off, float wobble, float step,
                            int count, int jumpEvery) {
    std::vector<glm::vec2> path;
    float a = 0.0f;
    for (int i = 0; i < count; ++i) {
        a += step;
        if (jumpEvery > 0 && i % jumpEvery == jumpEvery - 1) a += 2.5f;
        const float across = off + wobble * std::sin(static_cast<float>(i) * 0.05f);
        const glm::vec2 radial(std::cos(a), std::sin(a));
        path.push_back(centre + glm::vec2(rx * radial.x, ry * radial.y) + radial * across);
    }
    return path;
}

// The kept check answers every point exactly as a fresh search from the same remembered segment
// does, and remembers the same segment, along paths that stay on the road, cross its edge back
// and forth (slowly and in a single frame), graze it, run far off it and jump about.
TEST(OnRoadCheck, AnswersEveryPointAsTheFullSearchDoes) {
    struct Case {
        std::string name;
        glm::vec2 centre;
        float reach, off, wobble, step;
        int jumpEvery;
    };
    const Case cases[] = {
        {"on the road", {0, 0}, 9.5f, 0.0f, 3.0f, 0.002f, 0},
        {"in and out slowly", {0, 0}, 9.5f, 6.0f, 6.0f, 0.001f, 0},
        {"grazing the edge", {0, 0}, 9.5f, 9.5f, 0.04f, 0.0005f, 0},
        {"far from the origin", {2500, -1800}, 9.5f, 7.0f, 4.0f, 0.002f, 0},
        {"crossing in a frame", {0, 0}, 9.5f, 0.0f, 30.0f, 0.01f, 0},
        {"put back elsewhere", {0, 0}, 9.5f, 2.0f, 9.0f, 0.003f, 97},
        {"far off", {0, 0}, 9.5f, 40.0f, 1.0f, 0.002f, 0},
    };
    const std::vector<glm::vec2> unused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec2> loop = Ellipse(c.centre, 180.0f, 110.0f, 64);
        RoadCheck kept;
        size_t hint = 0;
        int within = 0, outside = 0;
        for (const glm::vec2& p :
             Path(c.centre, 180.0f, 110.0f, c.off, c.wobble, c.step, 6000, c.jumpEvery)) {
            const bool expected = WithinReachOfLoop(loop, p, c.reach, &hint);
            ASSERT_EQ(kept.Within(loop, p, c.reach), expected) << p.x << ", " << p.y;
            ASSERT_EQ(kept.segment(), hint);
            (expected ? within : outside) += 1;
        }
        if (c.name == "on the road") {
            EXPECT_EQ(outside, 0);
        }
        if (c.name == "far off") {
            EXPECT_EQ(within, 0);
        }
        if (c.name == "in and out slowly" || c.name == "grazing the edge") {
            EXPECT_GT(within, 0);
            EXPECT_GT(outside, 0);
        }
    }
    RoadCheck empty;
    EXPECT_FALSE(empty.Within(unused, {0, 0}, 10.0f));
}

}  // namespace
