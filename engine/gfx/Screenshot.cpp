/*
 * Reads a framebuffer into an RGBA image and stores such images as PNG files. Capture returns an
 * empty image for a size without pixels, and SavePng refuses an empty one, so the two can be
 * chained without a check between. After a read, framebuffer 0 is left bound, whether or not a
 * target was given.
 */
#include "engine/gfx/Screenshot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <stb_image_write.h>

#include "engine/Log.h"

namespace tw {

Image Screenshot::Capture(const GlFunctions& gl, glm::ivec2 windowSize, const RenderTarget* target) {
    const glm::ivec2 size = target ? target->Size() : windowSize;
    if (size.x <= 0 || size.y <= 0) return {};
    Image bottomUp(size.x, size.y);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    // The default framebuffer is double-buffered: the frame just drawn is in the back buffer.
    gl.ReadBuffer(target ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.rgba.data());
    if (target) gl.BindFramebuffer(GL_FRAMEBUFFER, 0);

    // GL's row 0 is the bottom one.
    Image image(size.x, size.y);
    const size_t row = static_cast<size_t>(size.x) * 4;
    // With a height of 3, output rows 0, 1 and 2 come from read rows 2, 1 and 0.
    for (int y = 0; y < size.y; ++y) {
        std::memcpy(image.rgba.data() + row * static_cast<size_t>(y),
                    bottomUp.rgba.data() + row * static_cast<size_t>(size.y - 1 - y), row);
    }
    return image;
}

bool Screenshot::SavePng(const Image& image, const std::string& path, bool keepAlpha) {
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        Log::Error("screenshot not written to " + path + ": no picture");
        return false;
    }
    std::vector<uint8_t> pixels = image.rgba;
    // Alpha is byte 3 of each 4-byte pixel; the loop changes a copy, so the caller's image keeps
    // its own alpha.
    if (!keepAlpha)
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, pixels.data(), image.width * 4)) {
        Log::Error("screenshot not written to " + path);
        return false;
    }
    return true;
}

}  // namespace tw
