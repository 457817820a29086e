/*
 * Turns mesh data into one interleaved vertex buffer and an index buffer, recorded in a vertex
 * array, and manages the lifetime of those GL objects. Upload returns an empty mesh for malformed
 * or empty input. Moves hand over the GL names, and Destroy frees them through the table
 * remembered at upload, so that table must outlive the mesh.
 */
#include "engine/gfx/GpuMesh.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace tw {
namespace {

// The layout GL reads, 36 bytes a vertex. The attribute pointers take their offsets from this
// struct, but their component counts and types must be changed along with it.
struct PackedVertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

// Clamps, then rounds to the nearest step: 0.5 becomes 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

GpuMesh GpuMesh::Upload(const GlFunctions& gl, const MeshData& mesh) {
    GpuMesh result;
    const std::string problem = mesh.Problem();
    if (!problem.empty()) {
        Log::Error("mesh not uploaded: " + problem);
        return result;
    }
    if (mesh.Empty()) return result;

    std::vector<PackedVertex> vertices(mesh.VertexCount());
    for (size_t i = 0; i < vertices.size(); ++i) {
        PackedVertex& v = vertices[i];
        for (int k = 0; k < 3; ++k) {
            v.position[k] = mesh.positions[i][k];
            v.normal[k] = mesh.normals[i][k];
        }
        for (int k = 0; k < 4; ++k) v.color[k] = ToByte(mesh.colors[i][k]);
        // Meshes without texture coordinates get zeros, which keeps one layout for all; hasUvs_
        // records the difference.
        v.uv[0] = mesh.uvs.empty() ? 0.0f : mesh.uvs[i].x;
        v.uv[1] = mesh.uvs.empty() ? 0.0f : mesh.uvs[i].y;
    }

    result.gl_ = &gl;
    gl.GenVertexArrays(1, &result.vao_);
    gl.GenBuffers(1, &result.vbo_);
    gl.GenBuffers(1, &result.ibo_);
    // Bound first, because the index buffer binding and the attribute pointers below are stored in
    // the bound vertex array.
    gl.BindVertexArray(result.vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, result.vbo_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(PackedVertex)),
                  vertices.data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, result.ibo_);
    size_t indexBytes = mesh.indices.size() * sizeof(uint32_t);
    // Most meshes (a track's tiles, a kart's parts) have fewer vertices than 16 bits count: their
    // indices go to GL at half the size.
    if (vertices.size() <= 65536) {
        // With 65536 vertices the highest index is 65535, the last one 16 bits hold, so narrowing
        // loses nothing.
        const std::vector<uint16_t> shortIndices(mesh.indices.begin(), mesh.indices.end());
        indexBytes = shortIndices.size() * sizeof(uint16_t);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), shortIndices.data(),
                      GL_STATIC_DRAW);
        result.indexType_ = GL_UNSIGNED_SHORT;
    } else {
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), mesh.indices.data(),
                      GL_STATIC_DRAW);
    }
    const GLsizei stride = sizeof(PackedVertex);
    gl.EnableVertexAttribArray(kPositionSlot);
    gl.VertexAttribPointer(kPositionSlot, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(PackedVertex, position)));
    gl.EnableVertexAttribArray(kNormalSlot);
    gl.VertexAttribPointer(kNormalSlot, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(PackedVertex, normal)));
    gl.EnableVertexAttribArray(kColorSlot);
    // GL_TRUE makes the shader see the bytes 0-255 as 0-1 again.
    gl.VertexAttribPointer(kColorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<const void*>(offsetof(PackedVertex, color)));
    gl.EnableVertexAttribArray(kUvSlot);
    gl.VertexAttribPointer(kUvSlot, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(PackedVertex, uv)));
    // The vertex array is released before any other unbinding and keeps its index buffer;
    // unbinding that buffer while the array was bound would remove it from the mesh.
    gl.BindVertexArray(0);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    result.indexCount_ = static_cast<int>(mesh.indices.size());
    result.hasUvs_ = !mesh.uvs.empty();
    result.bytes_ = vertices.size() * sizeof(PackedVertex) + indexBytes;
    return result;
}

// The source is left with a null table and zero names, so its destructor deletes nothing.
GpuMesh::GpuMesh(GpuMesh&& other) noexcept
    : gl_(std::exchange(other.gl_, nullptr)),
      vao_(std::exchange(other.vao_, 0)),
      vbo_(std::exchange(other.vbo_, 0)),
      ibo_(std::exchange(other.ibo_, 0)),
      indexCount_(std::exchange(other.indexCount_, 0)),
      hasUvs_(std::exchange(other.hasUvs_, false)),
      bytes_(std::exchange(other.bytes_, 0)),
      indexType_(std::exchange(other.indexType_, GL_UNSIGNED_INT)) {}

GpuMesh& GpuMesh::operator=(GpuMesh&& other) noexcept {
    if (this != &other) {
        // Frees the objects held so far before their names are overwritten. Without the self
        // check, assigning a mesh to itself would destroy it.
        Destroy();
        gl_ = std::exchange(other.gl_, nullptr);
        vao_ = std::exchange(other.vao_, 0);
        vbo_ = std::exchange(other.vbo_, 0);
        ibo_ = std::exchange(other.ibo_, 0);
        indexCount_ = std::exchange(other.indexCount_, 0);
        hasUvs_ = std::exchange(other.hasUvs_, false);
        bytes_ = std::exchange(other.bytes_, 0);
        indexType_ = std::exchange(other.indexType_, GL_UNSIGNED_INT);
    }
    return *this;
}

// Can be called repeatedly: the table pointer is cleared at the end, so a second call returns at
// once. The mesh's context must be current, since GL deletes names in the current one.
void GpuMesh::Destroy() {
    if (!gl_) return;
    if (vao_) gl_->DeleteVertexArrays(1, &vao_);
    if (vbo_) gl_->DeleteBuffers(1, &vbo_);
    if (ibo_) gl_->DeleteBuffers(1, &ibo_);
    vao_ = vbo_ = ibo_ = 0;
    indexCount_ = 0;
    hasUvs_ = false;
    bytes_ = 0;
    indexType_ = GL_UNSIGNED_INT;
    gl_ = nullptr;
}

}  // namespace tw
