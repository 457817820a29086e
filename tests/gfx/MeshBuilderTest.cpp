/*
 * Tests the mesh builders through properties of the finished triangles and not through vertex
 * lists. Three helpers walk the indices in threes and reduce a mesh to a volume, an upward area or
 * a count of faces turned against their normals, which the tests compare with values worked out by
 * hand. The helpers index without bounds checks, so the tests that use them ask Problem() first.
 * Solids run as a parameterised suite; merging, ribbons, grids and the self-check have tests of
 * their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/gfx/MeshBuilder.h"

namespace tw {
namespace {

// Signed volume by the divergence theorem: positive only if every face winds outwards.
double SignedVolume(const MeshData& m) {
    double v = 0.0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::dvec3 a(m.positions[m.indices[t]]), b(m.positions[m.indices[t + 1]]),
            c(m.positions[m.indices[t + 2]]);
        // Each triangle spans a tetrahedron with the origin, of signed volume a·(b×c)/6; for
        // (1,0,0), (0,1,0), (0,0,1) that is 1/6. Over a closed mesh the parts outside it cancel,
        // so the origin may lie anywhere.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Area of faces seen from above (positive when they face up).
double UpwardArea(const MeshData& m) {
    double area = 0.0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::dvec3 a(m.positions[m.indices[t]]), b(m.positions[m.indices[t + 1]]),
            c(m.positions[m.indices[t + 2]]);
        // Half the y of the cross product is the area projected onto the ground. Vertical faces
        // add nothing and faces turned down subtract.
        area += glm::cross(b - a, c - a).y / 2.0;
    }
    return area;
}

// Every face's winding agrees with its vertices' normals.
int FacesAgainstNormals(const MeshData& m) {
    int wrong = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t i = m.indices[t], j = m.indices[t + 1], k = m.indices[t + 2];
        const glm::vec3 face = glm::cross(m.positions[j] - m.positions[i], m.positions[k] - m.positions[i]);
        // The small negative limit lets triangles of no area pass despite rounding.
        if (glm::dot(face, m.normals[i] + m.normals[j] + m.normals[k]) < -1e-6f) ++wrong;
    }
    return wrong;
}

struct SolidCase {
    std::string name;
    std::function<MeshData()> make;
    double volume;
    double tolerance;  // relative, for shapes approximated by facets
};

class SolidShapes : public ::testing::TestWithParam<SolidCase> {};

TEST_P(SolidShapes, AreClosedOutwardFacingAndTheRightSize) {
    const SolidCase& c = GetParam();
    const MeshData mesh = c.make();
    ASSERT_EQ(mesh.Problem(), "");
    EXPECT_EQ(FacesAgainstNormals(mesh), 0);
    EXPECT_NEAR(SignedVolume(mesh), c.volume, c.volume * c.tolerance);
    for (const glm::vec3& n : mesh.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
}

const double kPi = glm::pi<double>();

// The volumes are exact formulas, and the tolerance covers the facets: a 48-sided cylinder holds
// about 0.3% less than a round one, within the 1% allowed. A count of -5 is raised to 3 sides,
// giving a triangle of area 3√3/4 inscribed in the unit circle, times a height of 1.
INSTANTIATE_TEST_SUITE_P(
    Builders, SolidShapes,
    ::testing::Values(SolidCase{"Box",
                                [] {
                                    return MeshBuilder::Box({2, 3, 4}, glm::vec4(1));
                                },
                                24.0, 1e-6},
                      SolidCase{"Cylinder",
                                [] { return MeshBuilder::Cylinder(0.5f, 2.0f, 48, glm::vec4(1)); },
                                kPi * 0.25 * 2.0, 0.01},
                      SolidCase{"Cone", [] { return MeshBuilder::Cone(1.0f, 3.0f, 48, glm::vec4(1)); },
                                kPi * 3.0 / 3.0, 0.01},
                      SolidCase{"Sphere", [] { return MeshBuilder::Sphere(1.0f, 32, 16, glm::vec4(1)); },
                                4.0 / 3.0 * kPi, 0.03},
                      SolidCase{"BadCountsClampToATriangularPrism",
                                [] { return MeshBuilder::Cylinder(1.0f, 1.0f, -5, glm::vec4(1)); },
                                3.0 * std::sqrt(3.0) / 4.0, 1e-4},
                      SolidCase{"MirroredMergeStaysOutward",
                                [] {
                                    MeshData kart;
                                    // Scaling by -2 along x mirrors the box, which reverses its
                                    // winding unless Append turns the triangles round. Done right,
                                    // the volumes add up to 2 + 1 = 3; left reversed, they would
                                    // give -2 + 1 = -1.
                                    MeshBuilder::Append(kart, MeshBuilder::Box({1, 1, 1}, glm::vec4(1)),
                                                        glm::scale(glm::mat4(1.0f), {-2.0f, 1.0f, 1.0f}));
                                    MeshBuilder::Append(kart, MeshBuilder::Box({1, 1, 1}, glm::vec4(1)),
                                                        glm::translate(glm::mat4(1.0f), {5.0f, 0.0f, 0.0f}));
                                    return kart;
                                },
                                3.0, 1e-5}),
    [](const auto& info) { return info.param.name; });

TEST(MeshBuilder, AppendMovesRotatesAndTints) {
    MeshData merged = MeshBuilder::Cylinder(0.3f, 0.2f, 12, {0.5f, 1.0f, 1.0f, 1.0f});
    const size_t before = merged.VertexCount();
    // A wheel: a cylinder turned onto its side and moved out to an axle end.
    const glm::mat4 wheel = glm::rotate(glm::translate(glm::mat4(1.0f), {1.0f, 0.3f, 0.0f}),
                                        glm::half_pi<float>(), glm::vec3(0, 0, 1));
    MeshBuilder::Append(merged, MeshBuilder::Cylinder(0.3f, 0.2f, 12, glm::vec4(1)), wheel,
                        {0.2f, 0.2f, 0.2f, 1.0f});
    ASSERT_EQ(merged.Problem(), "");
    ASSERT_EQ(merged.VertexCount(), 2 * before);
    EXPECT_EQ(FacesAgainstNormals(merged), 0);
    // Appended vertices follow the existing ones, so `before` is the first of the wheel. The tint
    // reaches the wheel alone: white times 0.2 gives 0.2, and vertex 0 keeps its 0.5.
    EXPECT_NEAR(merged.colors[before].x, 0.2f, 1e-6f);
    EXPECT_NEAR(merged.colors[0].x, 0.5f, 1e-6f);
    // The turned cylinder's axis runs along -x from the axle end.
    for (size_t i = before; i < merged.VertexCount(); ++i) {
        // A quarter turn about z sends +y to -x, so heights from 0 to 0.2 become x from 1.0 down
        // to 0.8.
        EXPECT_LE(merged.positions[i].x, 1.0f + 1e-5f);
        EXPECT_GE(merged.positions[i].x, 0.8f - 1e-5f);
    }
}

TEST(MeshBuilder, RibbonFollowsTheLoopOnTheChosenSide) {
    const std::vector<glm::vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<glm::vec2> reversed(square.rbegin(), square.rend());
    // The area is an outer square less an inner one. At width 2 and offset 0 the band reaches 1 to
    // each side of the 10 by 10 loop: 12² - 8² = 144 - 64. Shifted inwards by 1 it lies between
    // 10² and 6², and outwards between 14² and 10².
    struct Case {
        std::vector<glm::vec2> loop;
        float offset;
        double area;
    };
    // Right of +x is +z, so offsetting right along this square's order goes inwards.
    for (const Case& c : {Case{square, 0.0f, 144.0 - 64.0}, Case{square, 1.0f, 100.0 - 36.0},
                          Case{reversed, 1.0f, 196.0 - 100.0}, Case{square, -1.0f, 196.0 - 100.0}}) {
        RibbonDesc desc;
        desc.width = 2.0f;
        desc.offset = c.offset;
        desc.height = 0.05f;
        const MeshData road = MeshBuilder::Ribbon(c.loop, desc);
        ASSERT_EQ(road.Problem(), "");
        EXPECT_NEAR(UpwardArea(road), c.area, 1e-3);
        for (size_t i = 0; i < road.VertexCount(); ++i) {
            EXPECT_FLOAT_EQ(road.positions[i].y, 0.05f);
            EXPECT_EQ(road.normals[i], glm::vec3(0, 1, 0));
        }
    }
}

TEST(MeshBuilder, RibbonStripesAlternateAndDegenerateLinesGiveNothing) {
    RibbonDesc kerb;
    kerb.stripes = true;
    kerb.color = {1, 0, 0, 1};
    kerb.altColor = {1, 1, 1, 1};
    const auto loop = MeshBuilder::Subdivide({{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 1.0f);
    // Four sides of length 8 in steps of 1 make 32 points; the loop closes itself, so the start is
    // not repeated.
    ASSERT_EQ(loop.size(), 32u);
    const MeshData mesh = MeshBuilder::Ribbon(loop, kerb);
    // Each of the 32 segments has four vertices of its own, so stripes meet in a hard edge, and
    // vertices 0, 4 and 8 start segments 0, 1 and 2.
    ASSERT_EQ(mesh.VertexCount(), 32u * 4);
    EXPECT_EQ(mesh.colors[0], kerb.color);
    EXPECT_EQ(mesh.colors[4], kerb.altColor);
    EXPECT_EQ(mesh.colors[8], kerb.color);

    EXPECT_TRUE(MeshBuilder::Ribbon({}, kerb).Empty());
    EXPECT_TRUE(MeshBuilder::Ribbon({{1, 1}, {1, 1}, {1, 1}}, kerb).Empty());
    EXPECT_TRUE(MeshBuilder::Ribbon({{0, 0}, {NAN, 1}}, kerb).Empty());
}

TEST(MeshBuilder, GridCoversItsSizeFacingUpInAChequer) {
    const MeshData ground = MeshBuilder::Grid({40, 20}, {4, 2}, {0, 1, 0, 1}, {0, 0.5f, 0, 1});
    ASSERT_EQ(ground.Problem(), "");
    EXPECT_NEAR(UpwardArea(ground), 800.0, 1e-3);
    // 4 by 2 cells of two triangles each make 16.
    EXPECT_EQ(ground.TriangleCount(), 16u);
    EXPECT_NE(ground.colors[0], ground.colors[4]);
}

TEST(MeshData, ProblemNamesTheInconsistency) {
    MeshData m = MeshBuilder::Box({1, 1, 1}, glm::vec4(1));
    EXPECT_EQ(m.Problem(), "");
    m.colors.pop_back();
    EXPECT_NE(m.Problem().find("colour"), std::string::npos);
    // A fresh box, so that the removed colour is not what gets reported.
    m = MeshBuilder::Box({1, 1, 1}, glm::vec4(1));
    m.indices.pop_back();
    EXPECT_NE(m.Problem().find("multiple of three"), std::string::npos);
}

}  // namespace
}  // namespace tw
