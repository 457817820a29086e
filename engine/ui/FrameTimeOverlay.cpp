/*
 * Create builds a root object with its own canvas and a child holding the text, and Update counts
 * frames and real seconds until refreshSeconds have passed, has Format turn them into the shown
 * line, then starts a new count. The text is reached through a handle, and Update does nothing
 * once that yields null.
 */
#include "engine/ui/FrameTimeOverlay.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"

namespace tw {

FrameTimeOverlay* FrameTimeOverlay::Create(Scene& scene, bool visible) {
    GameObject* root = scene.CreateObject("FrameTimeOverlay");
    root->MarkDontDestroyOnLoad();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 10000;
    auto* overlay = root->AddComponent<FrameTimeOverlay>();
    GameObject* textObject = scene.CreateObject("FrameTime", root);
    auto* text = textObject->AddComponent<Text>();
    text->SetAnchor({0.5f, 1.0f});
    text->anchoredPosition = {0.0f, -4.0f};
    text->sizeDelta = {340.0f, 24.0f};
    text->fontSize = 18.0f;
    text->color = glm::vec4(1.0f, 1.0f, 0.4f, 1.0f);
    text->text = "-- FPS  --.- ms";
    overlay->label = text->HandleAs<Text>();
    // The child is hidden, not the root, so the overlay on the root can still get its updates and
    // see F3.
    textObject->SetActive(visible);
    return overlay;
}

std::string FrameTimeOverlay::Format(int frames, double seconds, std::optional<float> worldScale) {
    std::string text = "-- FPS  --.- ms";
    // Without a usable count the dashes stay, which also avoids dividing by zero.
    if (frames > 0 && seconds > 0.0 && std::isfinite(seconds)) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.0f FPS  %.1f ms", frames / seconds,
                      seconds * 1000.0 / frames);
        text = buffer;
    }
    if (worldScale && std::isfinite(*worldScale)) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "  world %.0f%%", *worldScale * 100.0f);
        text += buffer;
    }
    return text;
}

void FrameTimeOverlay::Update() {
    Text* text = label.get();
    if (!text) return;
    if (Input::GetKeyDown(KeyCode::F3)) text->gameObject().SetActive(!text->gameObject().activeSelf());
    ++frames_;
    seconds_ += Time::unscaledDeltaTime;
    if (seconds_ < refreshSeconds) return;
    std::optional<float> worldScale;
    if (const Renderer* renderer = Engine::renderer()) worldScale = renderer->WorldScale();
    // Averages over the whole interval: 15 frames in 0.25 seconds read as 60 FPS and 16.7 ms.
    text->text = Format(frames_, seconds_, worldScale);
    frames_ = 0;
    seconds_ = 0.0;
}

}  // namespace tw
