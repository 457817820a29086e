#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/MeshData.h"
#include "race/TrackData.h"

// The static look of a track, built from its data in its country's palette: ground, verges, road
// with kerbs and lines (an arena gets a floor and a striped rim instead), walls, tyre stacks, the
// finish line with its arch and the starting grid.
class TrackMeshes {
  public:
    TrackMeshes() = delete;

    static tw::MeshData Surface(const TrackData& track);
    static tw::MeshData Walls(const TrackData& track);
    static tw::MeshData Barriers(const TrackData& track);
    static tw::MeshData FinishArch(const TrackData& track);

    // Cuts a mesh into square tiles of the ground plane (by where each triangle's middle falls), so
    // what lies out of view can be left undrawn. Empty tiles are dropped.
    static std::vector<tw::MeshData> Tiles(const tw::MeshData& mesh, float tileSize);
    // Points every `step` metres along a closed line.
    static std::vector<glm::vec2> Resample(const std::vector<glm::vec2>& loop, float step);
    // The palette colour a little livelier, as a phone screen wants it.
    static glm::vec4 Vivid(const glm::vec3& colour, float saturation = 1.15f);
};
