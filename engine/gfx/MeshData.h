#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace tw {

// A triangle mesh on the CPU: one position, normal and colour per vertex, counter-clockwise
// triangles seen from the outside.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> indices;
    // Texture coordinates, (0, 0) the picture's top left: empty (the mesh takes no texture) or one
    // per vertex.
    std::vector<glm::vec2> uvs;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return indices.empty(); }
    // Empty string when the arrays agree in length and every index is in range.
    std::string Problem() const;
};

}  // namespace tw
