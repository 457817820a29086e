// Track-authoring helper: draws the ranking points as see-through green boxes over a top-down
// picture of the track, so their placement can be checked by eye.
#pragma once
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/Component.h"
#include "engine/gfx/Image.h"

// Maps ground positions (x, z) to the pixels of a top-down picture: +x to the right, +z up.
struct TopDownView {
    glm::vec2 min{0.0f};  // ground position at the picture's bottom-left corner
    float pixelsPerMetre = 1.0f;
    int height = 0;  // picture height in pixels

    glm::vec2 ToPixel(glm::vec2 ground) const {
        return {(ground.x - min.x) * pixelsPerMetre,
                static_cast<float>(height) - (ground.y - min.y) * pixelsPerMetre};
    }
};

// Blends `color` (0..1, alpha as opacity) over every pixel whose centre lies inside the convex
// polygon `corners` (pixel coordinates, either winding).
void FillConvex(tw::Image& image, const std::vector<glm::vec2>& corners, glm::vec4 color);

class CarRankingPoints : public tw::Component {
  public:
    std::vector<tw::Handle<tw::GameObject>> RankingPoints;

    static constexpr glm::vec4 kColor{0.0f, 1.0f, 0.5f, 0.3f};

    // One box per point that has a box collider, in that point's frame, sized as the collider.
    // Returns how many were drawn; points without a box are skipped.
    int Draw(tw::Image& image, const TopDownView& view) const;
};
