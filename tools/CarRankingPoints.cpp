/*
 * Paints the ground outlines of the ranking points' box colliders onto a top-down image. Draw
 * takes each box's corners from local space to the world and then through the view to pixels, and
 * FillConvex blends the colour over what is already there.
 */
#include "tools/CarRankingPoints.h"

#include <algorithm>
#include <cmath>

#include <glm/mat4x4.hpp>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"

namespace {

float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

// Corners must run in order round a convex shape, in either direction. Fewer than three, or an
// empty image, draws nothing.
void FillConvex(tw::Image& image, const std::vector<glm::vec2>& corners, glm::vec4 color) {
    if (corners.size() < 3 || image.Empty()) return;
    glm::vec2 lo = corners[0], hi = corners[0];
    for (glm::vec2 c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    // Clamping keeps the loops inside the image; a shape wholly outside leaves an empty range.
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y)));
    const int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(hi.x)));
    const int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(hi.y)));
    const size_t n = corners.size();
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p(x + 0.5f, y + 0.5f);
            bool anyPositive = false, anyNegative = false;
            for (size_t i = 0; i < n; ++i) {
                const float side = Cross(corners[(i + 1) % n] - corners[i], p - corners[i]);
                anyPositive = anyPositive || side > 0;
                anyNegative = anyNegative || side < 0;
            }
            // A pixel centre is inside when no two edges see it on opposite sides. Exactly on an
            // edge gives zero, which counts as inside.
            if (anyPositive && anyNegative) continue;
            const glm::vec4 under = glm::vec4(image.At(x, y)) / 255.0f;
            const float a = color.a;
            const glm::vec3 rgb = glm::vec3(color) * a + glm::vec3(under) * (1.0f - a);
            const float outA = a + under.a * (1.0f - a);
            image.Set(x, y, glm::u8vec4(glm::round(glm::vec4(rgb, outA) * 255.0f)));
        }
    }
}

int CarRankingPoints::Draw(tw::Image& image, const TopDownView& view) const {
    int drawn = 0;
    for (const auto& h : RankingPoints) {
        // Points that are gone or have no box are skipped and left out of the count.
        const tw::GameObject* point = h.get();
        if (!point) continue;
        const tw::BoxCollider* box = point->GetComponent<tw::BoxCollider>();
        if (!box) continue;
        const glm::mat4 toWorld = point->transform.LocalToWorld();
        const glm::vec3 half = box->size * 0.5f;
        std::vector<glm::vec2> corners;
        // This order walks round the rectangle; swapping two neighbours would cross the outline
        // and break FillConvex.
        for (glm::vec2 s : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            const glm::vec4 local(box->center.x + s.x * half.x, 0.0f, box->center.z + s.y * half.z, 1.0f);
            const glm::vec4 world = toWorld * local;
            corners.push_back(view.ToPixel({world.x, world.z}));
        }
        FillConvex(image, corners, kColor);
        // Counted even if the shape falls outside the image.
        ++drawn;
    }
    return drawn;
}
