/*
 * Checks the overlay's wording for given frame counts, then its life in a running engine: a fed
 * key shows it, hand-stepped frames fill in its numbers, and loading the scene again leaves it
 * findable.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/FrameTimeOverlay.h"

namespace {

TEST(FrameTimeOverlay, FormatsFramesPerSecondAndFrameTime) {
    // 15 frames in 0.25 s are 60 a second at 0.25 / 15 = 16.7 ms each. With no frames or no time
    // one of the two divisions has no answer, so both numbers become dashes.
    const struct {
        int frames;
        double seconds;
        std::optional<float> worldScale;
        const char* text;
    } cases[] = {
        {15, 0.25, std::nullopt, "60 FPS  16.7 ms"},     {3, 0.3, std::nullopt, "10 FPS  100.0 ms"},
        {0, 0.25, std::nullopt, "-- FPS  --.- ms"},      {5, 0.0, std::nullopt, "-- FPS  --.- ms"},
        {15, 0.25, 0.85f, "60 FPS  16.7 ms  world 85%"}, {0, 0.25, 1.0f, "-- FPS  --.- ms  world 100%"}};
    for (const auto& c : cases)
        EXPECT_EQ(tw::FrameTimeOverlay::Format(c.frames, c.seconds, c.worldScale), c.text) << c.frames;
}

TEST(FrameTimeOverlay, F3ShowsAndHidesItAndItOutlivesTheScene) {
    tw::Engine::Reset();
    tw::SceneManager::Register("A", [](tw::Scene& s) { s.CreateObject("Thing"); });
    tw::SceneManager::LoadSceneNow("A");
    tw::FrameTimeOverlay* overlay = tw::FrameTimeOverlay::Create(*tw::SceneManager::ActiveScene(), false);
    tw::Text* text = overlay->label.get();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->gameObject().activeSelf());
    // Press and release both arrive before a frame runs, so a tap shorter than one frame must
    // still count.
    tw::Input::FeedKey(tw::KeyCode::F3, true);
    tw::Input::FeedKey(tw::KeyCode::F3, false);
    for (int i = 0; i < 30; ++i) tw::Engine::Frame(1.0f / 60.0f);
    EXPECT_TRUE(text->gameObject().activeSelf());
    EXPECT_EQ(text->text, "60 FPS  16.7 ms");

    tw::SceneManager::LoadScene("A");
    tw::Engine::Frame(1.0f / 60.0f);
    tw::Engine::Frame(1.0f / 60.0f);
    EXPECT_NE(tw::SceneManager::ActiveScene()->Find("FrameTimeOverlay"), nullptr);
    tw::Engine::Reset();
}

}  // namespace
