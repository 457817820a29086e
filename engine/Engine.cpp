#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioBackend.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Random.h"
#include "engine/ResetRegistry.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace tw {
namespace {
Renderer* g_renderer = nullptr;
bool g_focus = true;
// Game time not yet used by fixed steps, carried from frame to frame.
double g_fixedAccumulator = 0.0;
std::function<void()> g_preUpdate;
}  // namespace

void Engine::Frame(float realDeltaSeconds) {
    if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0.0f) realDeltaSeconds = 0.0f;
    const float real = std::min(realDeltaSeconds, Time::kMaximumDeltaTime);
    const float scale = std::isfinite(Time::timeScale) ? std::max(0.0f, Time::timeScale) : 0.0f;
    Time::unscaledDeltaTime = real;
    Time::unscaledTime += real;
    Time::deltaTime = real * scale;
    Time::time += Time::deltaTime;
    Time::timeSinceLevelLoad += Time::deltaTime;
    ++Time::frameCount;

    MainThread::Drain();
    AudioBackend::Current().Advance(real);

    // A callback may load another scene at once: the replaced scene stays allocated until this
    // scope ends, and nothing more of this frame runs on it (the new one starts next frame).
    const SceneManager::FrameScope frameScope;
    Scene* scene = nullptr;
    const auto replaced = [&scene] { return SceneManager::ActiveScene() != scene; };

    // 1. Input.
    Input::BeginFrame();
    Gui::BeginFrame();
    scene = SceneManager::ActiveScene();
    if (scene) UiSystem::ProcessInput(*scene);

    // 2. Fixed steps.
    scene = SceneManager::ActiveScene();
    if (scene) {
        scene->RunStarts();
        if (replaced()) scene = nullptr;
    }
    if (scene) {
        g_fixedAccumulator += Time::deltaTime;
        const float frameDelta = Time::deltaTime;
        const double fixed = std::max(1e-4f, Time::fixedDeltaTime);
        while (g_fixedAccumulator + 1e-9 >= fixed) {
            g_fixedAccumulator -= fixed;
            Time::inFixedStep = true;
            Time::deltaTime = static_cast<float>(fixed);
            scene->RunFixedUpdate();
            if (!replaced()) scene->physics().Step(static_cast<float>(fixed));
            Time::inFixedStep = false;
            if (replaced()) break;
        }
        Time::deltaTime = frameDelta;
        if (replaced()) {
            g_fixedAccumulator = 0.0;
            scene = nullptr;
        }
        Time::fixedStepFraction = static_cast<float>(std::clamp(g_fixedAccumulator / fixed, 0.0, 1.0));
    }
    if (g_preUpdate) g_preUpdate();

    // 3-5. Update, delayed calls and routines, LateUpdate.
    if (scene && replaced()) scene = nullptr;  // by the pre-update hook
    if (scene) {
        // Each phase runs only while its scene is still the active one.
        auto phase = [&](auto&& run) {
            if (!scene) return;
            run(*scene);
            if (replaced()) scene = nullptr;
        };
        phase([](Scene& s) { s.RunUpdate(); });
        phase([](Scene& s) { s.RunTimers(); });
        phase([](Scene& s) { s.RunLateUpdate(); });
        // 6. Render, then OnGUI, then UI.
        phase([](Scene& s) { s.RunGUI(); });
        phase([](Scene& s) {
            if (g_renderer) g_renderer->RenderFrame(s);
        });
        // 7. End of frame.
        phase([](Scene& s) { s.RunEndOfFrame(); });
        phase([](Scene& s) { s.FlushDestroyed(); });
    }
    if (SceneManager::HasPendingLoad()) {
        g_fixedAccumulator = 0.0;
        Time::fixedStepFraction = 0.0f;
        SceneManager::ApplyPendingLoad();
    }
}

void Engine::SetFocus(bool hasFocus) {
    if (g_focus == hasFocus) return;
    // Set before notifying, so a callback that asks hasFocus gets the new value.
    g_focus = hasFocus;
    if (Scene* scene = SceneManager::ActiveScene()) scene->NotifyFocus(hasFocus);
}

bool Engine::hasFocus() {
    return g_focus;
}

void Engine::SetRenderer(Renderer* renderer) {
    g_renderer = renderer;
}
Renderer* Engine::renderer() {
    return g_renderer;
}
void Engine::SetPreUpdateHook(std::function<void()> hook) {
    // Replaces any earlier hook; an empty function turns it off.
    g_preUpdate = std::move(hook);
}

void Engine::Reset() {
    // Scenes first: their teardown (OnDisable, OnDestroy) may still read other process-wide state.
    SceneManager::Reset();
    g_fixedAccumulator = 0.0;
    g_focus = true;
    g_preUpdate = nullptr;
    g_renderer = nullptr;
    ResetRegistry::RunAll();
    MainThread::Clear();  // again: a service stopped by its reset may have queued a last action
    Log::SetMinLevel(LogLevel::Info);
    // Seeded last, so random draws made during the teardown do not shift the sequence that
    // follows.
    Random::InitState(Random::kDefaultSeed);
}

}  // namespace tw
