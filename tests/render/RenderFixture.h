// Shared pieces of the render tests: a hidden window on SDL's offscreen driver (GL through EGL, no
// display needed) with the scene renderer, a clean engine, and ways to look at the pixels drawn.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/gfx/Window.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneRenderer.h"

namespace rt {

using Pixel = glm::ivec3;

inline Pixel At(const tw::FramePixels& f, int x, int y) {
    x = std::clamp(x, 0, f.width - 1);
    y = std::clamp(y, 0, f.height - 1);
    const size_t i = (static_cast<size_t>(y) * f.width + x) * 4;
    return {f.rgba[i], f.rgba[i + 1], f.rgba[i + 2]};
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// How many pixels of the box pass the test.
inline int Count(const tw::FramePixels& f, Box b, const std::function<bool(Pixel)>& test) {
    int n = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x)
            if (x >= 0 && y >= 0 && x < f.width && y < f.height && test(At(f, x, y))) ++n;
    return n;
}

// Mean brightness variance over the box: near zero for a flat colour.
inline double Variance(const tw::FramePixels& f, Box b) {
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = std::max(0, b.y); y < std::min(f.height, b.y + b.h); ++y)
        for (int x = std::max(0, b.x); x < std::min(f.width, b.x + b.w); ++x) {
            const Pixel p = At(f, x, y);
            const double v = (p.r + p.g + p.b) / 3.0;
            sum += v;
            sq += v * v;
            ++n;
        }
    if (n == 0) return 0;
    const double mean = sum / n;
    return sq / n - mean * mean;
}

// Pixels of the box that differ between two frames by more than `tolerance` in some channel.
inline int Differing(const tw::FramePixels& a, const tw::FramePixels& b, Box box, int tolerance = 24) {
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            const Pixel p = At(a, x, y), q = At(b, x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance)
                ++n;
        }
    return n;
}

inline bool Near(Pixel p, Pixel q, int tolerance = 40) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance;
}

inline Box Inside(const tw::Rect& r, float margin = 0.0f) {
    return {static_cast<int>(r.x + margin), static_cast<int>(r.y + margin),
            static_cast<int>(r.width - 2 * margin), static_cast<int>(r.height - 2 * margin)};
}

// A clean engine and a hidden window with the scene renderer installed; skips when no GL context
// can be made here.
class RenderTest : public ::testing::Test {
  protected:
    virtual glm::ivec2 WindowSize() const { return {320, 180}; }

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        tw::Engine::Reset();
        tw::Log::SetEchoToStderr(false);
        tw::WindowDesc desc;
        desc.width = WindowSize().x;
        desc.height = WindowSize().y;
        desc.hidden = true;
        desc.offscreen = true;
        desc.vsync = false;
        desc.depthBuffer = false;  // as the game opens it
        std::string error;
        window = tw::Window::Create(desc, &error);
        if (!window) GTEST_SKIP() << "no GL context can be made here: " << error;
        renderer = std::make_unique<tw::SceneRenderer>(*window);
        const glm::ivec2 size = window->DrawableSize();
        tw::Device::SetScreenSize(size.x, size.y);
    }

    // A game test's own reset, run after the window is made: the log stays quiet and the screen
    // keeps the window's size, both of which the reset forgets.
    void ResetKeepingWindow(void (*reset)()) {
        reset();
        tw::Log::SetEchoToStderr(false);
        tw::Device::SetScreenSize(WindowSize().x, WindowSize().y);
    }

    // Lit evenly from all round, without fog, so every face shows its own colour.
    static void LightEvenly() {
        tw::Lighting& light = tw::RenderSettings::lighting();
        light.ambientColor = glm::vec3(1.0f);
        light.sunColor = glm::vec3(0.0f);
        light.fogStart = light.fogEnd = 0.0f;
    }

    void TearDown() override {
        tw::Engine::SetRenderer(nullptr);
        tw::Engine::Reset();
        renderer.reset();
        window.reset();
        tw::Log::SetEchoToStderr(true);
    }

    tw::Scene& NewScene(const std::function<void(tw::Scene&)>& build) {
        tw::SceneManager::Register("RenderTestScene", build);
        tw::SceneManager::LoadSceneNow("RenderTestScene");
        return *tw::SceneManager::ActiveScene();
    }

    tw::FramePixels Draw(tw::Scene& scene) {
        renderer->RenderFrame(scene);
        return renderer->ReadFrame();
    }

    std::unique_ptr<tw::Window> window;
    std::unique_ptr<tw::SceneRenderer> renderer;
};

}  // namespace rt
