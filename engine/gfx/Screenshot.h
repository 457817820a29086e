#pragma once
#include <string>

#include <glm/vec2.hpp>

#include "engine/gfx/GlFunctions.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/RenderTarget.h"

namespace tw {

// Reads rendered pixels back and writes them as PNG files.
class Screenshot {
  public:
    // The window's framebuffer (`windowSize` pixels) when `target` is null. Rows come out
    // top first, as a picture is stored. Call before swapping buffers.
    static Image Capture(const GlFunctions& gl, glm::ivec2 windowSize, const RenderTarget* target = nullptr);
    // False (and one error line in the log) when the file cannot be written. A screenshot's
    // alpha means nothing, so it is written opaque unless `keepAlpha`.
    static bool SavePng(const Image& image, const std::string& path, bool keepAlpha = false);
};

}  // namespace tw
