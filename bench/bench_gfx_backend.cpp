// Frame cost of the graphics backend on its own (no scene graph), and start-up costs of the
// generated content it depends on: the font atlas and the synthesised sound clips.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/audio/ClipSynth.h"
#include "engine/gfx/FontAtlas.h"
#include "engine/gfx/MeshBuilder.h"
#include "engine/gfx/Renderer2D.h"
#include "engine/gfx/Renderer3D.h"
#include "engine/gfx/Window.h"

namespace {

using namespace tw;

// One merged mesh, so a whole kart costs a single draw call.
MeshData Kart() {
    MeshData kart;
    MeshBuilder::Append(kart, MeshBuilder::Box({1.2f, 0.4f, 2.0f}, glm::vec4(1.0f)),
                        glm::translate(glm::mat4(1.0f), {0.0f, 0.45f, 0.0f}));
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks the side and the next one front or back: i = 2 gives x -0.6, z
        // 0.7. The rotation applies before the move and turns the cylinder's y axis to -x. That is
        // why the x values differ: a wheel 0.2 wide standing on its base reaches from 0.8 to 0.6
        // on one side and from -0.6 to -0.8 on the other.
        const glm::vec3 axle(i % 2 ? 0.8f : -0.6f, 0.3f, i / 2 ? 0.7f : -0.7f);
        const glm::mat4 m =
            glm::rotate(glm::translate(glm::mat4(1.0f), axle), glm::half_pi<float>(), {0, 0, 1});
        MeshBuilder::Append(kart, MeshBuilder::Cylinder(0.3f, 0.2f, 16, {0.1f, 0.1f, 0.1f, 1.0f}), m);
    }
    MeshBuilder::Append(kart, MeshBuilder::Sphere(0.25f, 12, 8, {1.0f, 0.8f, 0.6f, 1.0f}),
                        glm::translate(glm::mat4(1.0f), {0.0f, 1.05f, -0.2f}));
    return kart;
}

MeshData Tree() {
    MeshData tree;
    MeshBuilder::Append(tree, MeshBuilder::Cylinder(0.2f, 1.0f, 8, {0.45f, 0.3f, 0.15f, 1.0f}));
    MeshBuilder::Append(tree, MeshBuilder::Cone(1.0f, 2.5f, 10, {0.15f, 0.45f, 0.2f, 1.0f}),
                        glm::translate(glm::mat4(1.0f), {0.0f, 1.0f, 0.0f}));
    return tree;
}

// Everything before the state loop is set-up and stays out of the measured time.
void BM_RaceFrame720p(benchmark::State& state) {
    // Has to be set before the window is created, since SDL picks its video driver when it starts;
    // the offscreen driver needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Log::SetEchoToStderr(false);
    WindowDesc desc;
    desc.width = 1280;
    desc.height = 720;
    desc.hidden = true;
    desc.offscreen = true;
    desc.vsync = false;
    std::string error;
    auto window = Window::Create(desc, &error);
    // A machine without a usable GL context reports a skipped benchmark with the reason, and the
    // other benchmarks still run.
    if (!window) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    FontAtlas font;
    font.Build();
    Renderer3D r3(window->Context());
    Renderer2D r2(window->Context(), font);

    // 64 points on an ellipse with half axes 60 and 35; the first point is not repeated at the
    // end.
    std::vector<glm::vec2> loop;
    for (int i = 0; i < 64; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / 64.0f;
        loop.push_back({std::cos(a) * 60.0f, std::sin(a) * 35.0f});
    }
    RibbonDesc road{.width = 9.0f, .height = 0.02f, .color = {0.3f, 0.3f, 0.32f, 1.0f}};
    // The road is 9 wide, so its edge lies 4.5 from the centre line. A kerb 1 wide, centred 5 out,
    // covers 4.5 to 5.5 and meets that edge without overlap.
    RibbonDesc kerb{.width = 1.0f,
                    .offset = 5.0f,
                    .height = 0.03f,
                    .color = {0.9f, 0.1f, 0.1f, 1.0f},
                    .stripes = true,
                    .altColor = glm::vec4(1.0f)};
    const auto fine = MeshBuilder::Subdivide(loop, 1.5f);
    std::vector<GpuMesh> track;
    track.push_back(
        r3.Upload(MeshBuilder::Grid({300, 300}, {40, 40}, {0.35f, 0.6f, 0.3f, 1}, {0.32f, 0.56f, 0.28f, 1})));
    track.push_back(r3.Upload(MeshBuilder::Ribbon(loop, road)));
    track.push_back(r3.Upload(MeshBuilder::Ribbon(fine, kerb)));
    // The same description serves the opposite kerb; the first one is already built and uploaded,
    // so changing the offset does not affect it.
    kerb.offset = -5.0f;
    track.push_back(r3.Upload(MeshBuilder::Ribbon(fine, kerb)));
    // Uploaded once and drawn many times, so the loop measures drawing and not mesh building.
    const GpuMesh kart = r3.Upload(Kart());
    const GpuMesh tree = r3.Upload(Tree());

    Camera3D camera;
    camera.LookAt({62.0f, 4.0f, -10.0f}, {55.0f, 1.0f, 8.0f});
    camera.SetPerspective(60.0f, 1280.0f / 720.0f, 0.1f, 400.0f);
    const Lighting light;
    const glm::ivec2 size = window->DrawableSize();
    TextStyle label;
    label.size = 22.0f;
    label.effect = TextEffect::Outline;
    const GlFunctions& gl = window->Gl();
    int triangles = 0;
    // Each pass draws the same picture: 4 track meshes, 8 karts, 40 trees and 50 lines of text.
    // With a constant load, times can be compared between runs.
    for (auto _ : state) {
        r3.Begin(camera, light, nullptr, size);
        for (const GpuMesh& m : track) r3.Draw(m, glm::mat4(1.0f));
        for (int i = 0; i < 8; ++i)
            r3.Draw(kart, glm::translate(glm::mat4(1.0f), {59.0f - 1.5f * i, 0.0f, 2.0f + 2.5f * i}),
                    {0.2f + 0.1f * i, 0.4f, 0.9f - 0.1f * i, 1.0f});
        // The trees stand on an ellipse of 75 by 48, outside the kerbs, which reach about 65.5 and
        // 40.5 on the axes.
        for (int i = 0; i < 40; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / 40.0f;
            r3.Draw(tree, glm::translate(glm::mat4(1.0f), {std::cos(a) * 75.0f, 0.0f, std::sin(a) * 48.0f}));
        }
        r3.End();
        // Overwritten on each pass; as the scene does not change, the last value is the count for
        // one frame.
        triangles = r3.PassStats().triangles;
        r2.Begin(size);
        // Five columns by ten rows: the last label, i = 49, starts at x 1020, y 560, inside the
        // 1280 by 720 picture.
        for (int i = 0; i < 50; ++i)
            r2.DrawText("Racer " + std::to_string(i) + "  1:0" + std::to_string(i % 10) + ".42",
                        {20.0f + 250.0f * (i % 5), 20.0f + 60.0f * (i / 5)}, label);
        r2.End();
        // Wait for the rasteriser, so the time is the frame's and not just the submission's.
        gl.Finish();
    }
    state.counters["triangles"] = triangles;
    // kIsRate divides the iterations by the elapsed time, which gives frames per second.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time is used because drawing may happen outside this thread, where its CPU time would
// miss it.
BENCHMARK(BM_RaceFrame720p)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new atlas on each pass makes every build start from nothing. DoNotOptimize keeps the compiler
// from dropping a result nobody reads.
void BM_FontAtlasBuild(benchmark::State& state) {
    for (auto _ : state) {
        FontAtlas font;
        benchmark::DoNotOptimize(font.Build());
    }
}
// A fixed count of five keeps a slow start-up step from being repeated until the library is
// satisfied with the timing.
BENCHMARK(BM_FontAtlasBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every clip the game plays is made at start-up on one core.
void BM_SynthesiseAllClips(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ClipSynth::MakeAll());
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Supplies main, which runs the benchmarks registered above and handles the library's command-line
// flags.
BENCHMARK_MAIN();
