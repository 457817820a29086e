/*
 * Fills, reads and writes a tightly packed RGBA buffer whose size is fixed by the constructor,
 * with negative dimensions taken as 0.
 */
#include "engine/gfx/Image.h"

#include <algorithm>

namespace tw {

Image::Image(int w, int h, glm::u8vec4 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.x;
        rgba[i + 1] = fill.y;
        rgba[i + 2] = fill.z;
        rgba[i + 3] = fill.w;
    }
}

glm::u8vec4 Image::At(int x, int y) const {
    if (!Contains(x, y)) return {0, 0, 0, 0};
    // Row by row, four bytes a pixel: in an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1)
    // * 4 = 36.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Image::Set(int x, int y, glm::u8vec4 color) {
    if (!Contains(x, y)) return;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    rgba[i] = color.x;
    rgba[i + 1] = color.y;
    rgba[i + 2] = color.z;
    rgba[i + 3] = color.w;
}

}  // namespace tw
