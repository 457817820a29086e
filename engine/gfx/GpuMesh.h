#pragma once
#include <cstddef>

#include "engine/gfx/GlFunctions.h"
#include "engine/gfx/MeshData.h"

namespace tw {

// A mesh uploaded to GL (vertex array, interleaved vertex buffer, 16-bit indices where they
// reach every vertex, else 32-bit). Move-only;
// it frees its buffers when destroyed, so it must not outlive its context.
class GpuMesh {
  public:
    // Attribute slots the lit shader reads.
    static constexpr unsigned kPositionSlot = 0;
    static constexpr unsigned kNormalSlot = 1;
    static constexpr unsigned kColorSlot = 2;
    static constexpr unsigned kUvSlot = 3;

    GpuMesh() = default;
    // An empty mesh (and one error line in the log) when `mesh` is malformed.
    static GpuMesh Upload(const GlFunctions& gl, const MeshData& mesh);
    ~GpuMesh() { Destroy(); }
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Destroy();
    bool IsValid() const { return vao_ != 0; }
    int IndexCount() const { return indexCount_; }
    // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT, for drawing.
    unsigned IndexType() const { return indexType_; }
    int TriangleCount() const { return indexCount_ / 3; }
    unsigned VertexArray() const { return vao_; }
    // Whether the mesh came with texture coordinates (without, a texture is not drawn on it).
    bool HasUvs() const { return hasUvs_; }
    // The vertex and index buffers' size as handed to GL.
    std::size_t Bytes() const { return bytes_; }

  private:
    const GlFunctions* gl_ = nullptr;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    int indexCount_ = 0;
    bool hasUvs_ = false;
    std::size_t bytes_ = 0;
    unsigned indexType_ = GL_UNSIGNED_INT;
};

}  // namespace tw
