/*
 * Compares the mesh's arrays with one another, the cheap length tests before the scan over
 * indices, and returns the text of the first failure; a mesh with no data at all passes.
 */
#include "engine/gfx/MeshData.h"

#include <algorithm>

namespace tw {

std::string MeshData::Problem() const {
    if (normals.size() != positions.size()) return "normal count differs from position count";
    if (colors.size() != positions.size()) return "colour count differs from position count";
    if (!uvs.empty() && uvs.size() != positions.size())
        return "texture coordinate count differs from position count";
    if (indices.size() % 3 != 0) return "index count is not a multiple of three";
    const bool inRange =
        std::all_of(indices.begin(), indices.end(), [&](uint32_t i) { return i < positions.size(); });
    if (!inRange) return "index out of range";
    return {};
}

}  // namespace tw
