#pragma once
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/MeshData.h"

namespace tw {

// A band along a closed centre line in the ground plane: road, kerbs, verges.
struct RibbonDesc {
    float width = 1.0f;
    // Sideways shift of the band's middle from the line; positive is to the right when
    // travelling along the points in order (right of +x is +z).
    float offset = 0.0f;
    // World y of the band.
    float height = 0.0f;
    glm::vec4 color{1.0f};
    // When set, segments alternate between color and altColor (kerb stripes).
    bool stripes = false;
    glm::vec4 altColor{1.0f};
};

// Primitive shapes (y up, outward-facing counter-clockwise triangles) and mesh merging.
// Bad sizes and counts are clamped to the smallest sensible shape rather than refused.
class MeshBuilder {
  public:
    // Centred on the origin.
    static MeshData Box(const glm::vec3& size, const glm::vec4& color);
    // Standing on y = 0 around the y axis, with caps.
    static MeshData Cylinder(float radius, float height, int segments, const glm::vec4& color);
    // Base on y = 0, tip at y = height.
    static MeshData Cone(float radius, float height, int segments, const glm::vec4& color);
    // Centred on the origin; `rings` bands from pole to pole.
    static MeshData Sphere(float radius, int segments, int rings, const glm::vec4& color);
    // Points are (x, z); the last point joins the first. Corners are mitred.
    static MeshData Ribbon(const std::vector<glm::vec2>& loop, const RibbonDesc& desc);
    // Flat ground centred on the origin facing up; cells alternate colours like a chequerboard.
    static MeshData Grid(const glm::vec2& size, const glm::ivec2& cells, const glm::vec4& color,
                         const glm::vec4& altColor);

    // Adds `part` moved by `transform` with its colours multiplied by `tint`.
    static void Append(MeshData& into, const MeshData& part, const glm::mat4& transform = glm::mat4(1.0f),
                       const glm::vec4& tint = glm::vec4(1.0f));
    // Splits every segment of a closed line so none is longer than `maxSegment`.
    static std::vector<glm::vec2> Subdivide(const std::vector<glm::vec2>& loop, float maxSegment);
};

}  // namespace tw
