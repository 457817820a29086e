/*
 * Fixture and pixel helpers for tests that draw with real OpenGL. SetUp opens a hidden window, or
 * skips the test when no context can be had, and TearDown closes it. ToBytes turns a shader colour
 * into the bytes a capture should hold, and Near compares the two with some slack.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gfx/Image.h"
#include "engine/gfx/Window.h"

namespace tw::test {

// A hidden 320x180 window on SDL's offscreen driver (GL through EGL, no display needed),
// once for each GL flavour so both shader headers are exercised.
class OffscreenGl : public ::testing::TestWithParam<GlApi> {
  protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.hidden = true;
        desc.offscreen = true;
        desc.vsync = false;
        desc.api = GetParam();
        std::string error;
        window_ = Window::Create(desc, &error);
        // The skip leaves this function only and window_ stays null, so a derived SetUp must ask
        // IsSkipped() before using it.
        if (!window_) GTEST_SKIP() << "no GL context can be created here: " << error;
    }
    void TearDown() override { window_.reset(); }

    glm::ivec2 Size() const { return window_->DrawableSize(); }

    std::unique_ptr<Window> window_;
};

inline std::string ApiName(const ::testing::TestParamInfo<GlApi>& info) {
    return info.param == GlApi::Es ? "Es3" : "Core33";
}

// The slack applies to each colour channel by itself; alpha is not compared.
inline bool Near(glm::u8vec4 a, glm::u8vec4 b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

inline glm::u8vec4 ToBytes(glm::vec4 c) {
    // Adding 0.5 rounds to nearest for inputs from 0 to 1: 0.65 gives 165.75 and so 166.
    return {uint8_t(c.x * 255.0f + 0.5f), uint8_t(c.y * 255.0f + 0.5f), uint8_t(c.z * 255.0f + 0.5f),
            uint8_t(c.w * 255.0f + 0.5f)};
}

}  // namespace tw::test
