// Drawing the 3D world below the window's resolution: the fixed and automatic scale, and what the
// player sees when it is lowered (the world still fills the window, the UI is untouched).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "engine/gfx/MeshBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderScale.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "tests/render/RenderFixture.h"

namespace {

using rt::Box;
using rt::Pixel;

constexpr double kBudget = 1000.0 / 60.0;
// Frame times against the automatic mode's limits: a little over the one it lowers the scale at,
// between the two, and under the one it raises the scale at.
constexpr double kOver = kBudget * tw::RenderScale::kLowerAbove * 1.06;
constexpr double kWithin = kBudget * (tw::RenderScale::kLowerAbove + tw::RenderScale::kRaiseBelow) / 2.0;
constexpr double kRoomy = kBudget * tw::RenderScale::kRaiseBelow * 0.95;

// Feeds whole windows of frames of the same time; the scale after each window.
std::vector<float> Windows(tw::RenderScale& scale, double ms, int windows) {
    std::vector<float> after;
    for (int w = 0; w < windows; ++w) {
        for (int i = 0; i < tw::RenderScale::kWindow; ++i) scale.AddFrame(ms);
        after.push_back(scale.Current());
    }
    return after;
}

TEST(RenderScale, AFixedScaleStaysInRangeAndIgnoresFrameTimes) {
    struct Case {
        float asked, kept;
    };
    const Case cases[] = {{0.5f, 0.5f},
                          {0.1f, 0.25f},
                          {-1.0f, 0.25f},
                          {3.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        tw::RenderScale scale;
        scale.SetFixed(c.asked);
        EXPECT_FALSE(scale.Automatic());
        EXPECT_FLOAT_EQ(scale.Current(), c.kept) << c.asked;
        Windows(scale, 100.0, 4);
        EXPECT_FLOAT_EQ(scale.Current(), c.kept) << "slow frames moved a fixed scale " << c.asked;
    }
}

// Feeds one window of frames: `slow` of them take `slowMs`, the rest `ms`.
void Window(tw::RenderScale& scale, double ms, int slow = 0, double slowMs = 0.0) {
    for (int i = 0; i < tw::RenderScale::kWindow; ++i) scale.AddFrame(i < slow ? slowMs : ms);
}

TEST(RenderScale, AutomaticScaleClimbsWhileTheSlowFramesHaveRoomAndFallsWhenTheyRunOver) {
    tw::RenderScale scale;
    scale.SetAutomatic(kBudget);
    EXPECT_TRUE(scale.Automatic());
    // It starts low, so a slow GPU's first frames are not the slowest of the race.
    EXPECT_FLOAT_EQ(scale.Current(), tw::RenderScale::kAutomaticLowest);

    // With room to spare it climbs a step at a time, and stops at full size.
    const std::vector<float> up = Windows(scale, 5.0, 14);
    EXPECT_GT(up.front(), tw::RenderScale::kAutomaticLowest);
    for (size_t i = 1; i < up.size(); ++i) {
        EXPECT_GE(up[i], up[i - 1]);
        EXPECT_LE(up[i] - up[i - 1], 0.051f);
    }
    EXPECT_FLOAT_EQ(up.back(), 1.0f);

    // Frames close under the budget leave the scale where it is, whatever the mean.
    Windows(scale, kWithin, 3);
    Window(scale, 6.0, 5, kWithin);
    EXPECT_FLOAT_EQ(scale.Current(), 1.0f);

    // A window whose mean is well inside the budget comes down all the same when more than a
    // couple of its frames run over: those are the frames a player sees stutter.
    Window(scale, 8.0, 4, 18.0);
    const float lowered = scale.Current();
    EXPECT_LT(lowered, 1.0f);

    // Slow frames bring it down, never up, a step or two a window, never below the automatic floor.
    std::vector<float> down = Windows(scale, 45.0, 12);
    down.insert(down.begin(), lowered);
    for (size_t i = 1; i < down.size(); ++i) {
        EXPECT_LE(down[i], down[i - 1]);
        EXPECT_LE(down[i - 1] - down[i], 0.101f);
    }
    EXPECT_LT(down[1], lowered);
    EXPECT_FLOAT_EQ(down.back(), tw::RenderScale::kAutomaticLowest);

    // Starting again starts from the floor, whatever the scale was.
    scale.SetFixed(0.8f);
    scale.SetAutomatic(kBudget);
    EXPECT_FLOAT_EQ(scale.Current(), tw::RenderScale::kAutomaticLowest);
}

TEST(RenderScale, AFewLongFramesDoNotLowerTheScale) {
    tw::RenderScale scale;
    scale.SetAutomatic(kBudget);
    Windows(scale, 5.0, 14);  // up to full size
    ASSERT_FLOAT_EQ(scale.Current(), 1.0f);
    // A scene loading, and the first drawing of the new one.
    scale.AddFrame(3000.0);
    scale.AddFrame(400.0);
    for (int i = 2; i < tw::RenderScale::kWindow; ++i) scale.AddFrame(kWithin);
    EXPECT_FLOAT_EQ(scale.Current(), 1.0f);
    // Nonsense times are left out.
    for (int i = 0; i < 3 * tw::RenderScale::kWindow; ++i) {
        scale.AddFrame(-5.0);
        scale.AddFrame(std::numeric_limits<double>::quiet_NaN());
    }
    EXPECT_FLOAT_EQ(scale.Current(), 1.0f);
}

// A machine on which the world drawn above 0.75 is too slow and at 0.75 has room, every other
// window only just.
TEST(RenderScale, AtItsCeilingTheScaleSettlesAndTriesHigherEverLessOften) {
    tw::RenderScale scale;
    scale.SetAutomatic(kBudget);
    std::vector<float> after;
    for (int w = 0; w < 240; ++w) {
        const double ms = scale.Current() > 0.76f ? kOver : w % 2 ? kWithin : kRoomy;
        Window(scale, ms);
        after.push_back(scale.Current());
    }
    // It climbs to the ceiling and never falls below it.
    const auto reached = std::find_if(after.begin(), after.end(), [](float s) { return s > 0.76f; });
    ASSERT_NE(reached, after.end());
    for (auto it = reached; it != after.end(); ++it) EXPECT_GE(*it, 0.75f - 1e-4f);
    // Each try above it lasts one window, and the waits between the tries grow: in two minutes
    // of frames there are a handful of slow windows, not one in two.
    std::vector<int> tries;
    for (int w = static_cast<int>(reached - after.begin()); w < static_cast<int>(after.size()); ++w)
        if (after[w] > 0.76f) tries.push_back(w);
    ASSERT_GE(tries.size(), 3u);
    EXPECT_LE(tries.size(), 12u);
    for (size_t i = 2; i < tries.size(); ++i)
        EXPECT_GE(tries[i] - tries[i - 1], tries[i - 1] - tries[i - 2]) << "try " << i;
    EXPECT_GT(tries[2] - tries[1], 2) << "no up and down every window";

    // Once the frames get lighter it tries again in its own time, and past the height that
    // failed it climbs a step a window again.
    std::vector<float> lighter;
    for (int w = 0; w < 2 * tw::RenderScale::kRetryWindowsMost; ++w) {
        Window(scale, kRoomy);
        lighter.push_back(scale.Current());
    }
    const auto past = std::find_if(lighter.begin(), lighter.end(), [](float s) { return s > 0.76f; });
    ASSERT_NE(past, lighter.end());
    ASSERT_GE(lighter.end() - past, 5);
    EXPECT_FLOAT_EQ(past[4], 1.0f);
}

bool Reddish(Pixel p) {
    return p.r > 110 && p.g < 70 && p.b < 70;
}

class ScaledDrawing : public rt::RenderTest {
  protected:
    void SetUp() override {
        rt::RenderTest::SetUp();
        LightEvenly();
    }
};

// A red box on the left in front of a green background, and a dark panel with white text on the
// right.
TEST_F(ScaledDrawing, TheWorldFillsTheWindowAndTheUiIsDrawnAtFullSize) {
    tw::Camera* eye = nullptr;
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        tw::GameObject* e = scene.CreateObject("Eye");
        e->transform.localPosition = {0, 1, 0};
        eye = e->AddComponent<tw::Camera>();
        eye->clearColor = {0.0f, 0.6f, 0.0f, 1.0f};
        eye->skyGradient = false;
        tw::GameObject* box = scene.CreateObject("Box");
        box->transform.localPosition = {-3, 2.5f, 12};
        box->AddComponent<tw::MeshRenderer>()->mesh =
            std::make_shared<const tw::MeshData>(tw::MeshBuilder::Box(glm::vec3(3.0f), {1, 0, 0, 1}));
        tw::GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<tw::Canvas>()->referenceResolution = {320, 180};
        auto* panel = scene.CreateObject("Panel", canvas)->AddComponent<tw::Image>();
        panel->SetAnchor({0, 0});
        panel->anchoredPosition = {180, 20};
        panel->sizeDelta = {130, 50};
        panel->color = {0.05f, 0.05f, 0.1f, 1.0f};
        auto* text = scene.CreateObject("Lap", canvas)->AddComponent<tw::Text>();
        text->SetAnchor({0, 0});
        text->anchoredPosition = {185, 25};
        text->sizeDelta = {120, 40};
        text->text = "LAP 2/3";
        text->fontSize = 22.0f;
    });
    const Box panelBox{180, 20, 130, 50};

    renderer->Scale().SetFixed(1.0f);
    const tw::FramePixels full = Draw(s);
    const int fullRed = rt::Count(full, {0, 0, full.width, full.height}, Reddish);
    ASSERT_GT(fullRed, 500);
    // At full size the world reaches the window pixel for pixel: left of the panel, every pixel is
    // the box's red or the background's green, with no shade between them along the box's edges.
    const auto boxOrBackground = [](Pixel p) {
        return rt::Near(p, {255, 0, 0}, 2) || rt::Near(p, {0, 153, 0}, 2);
    };
    EXPECT_EQ(rt::Count(full, {0, 0, panelBox.x, full.height}, boxOrBackground), panelBox.x * full.height);
    const glm::vec3 centre = eye->WorldToScreenPoint({-3, 2.5f, 12}, static_cast<float>(full.width),
                                                     static_cast<float>(full.height));

    for (const float scale : {0.5f, 0.25f}) {
        renderer->Scale().SetFixed(scale);
        const tw::FramePixels f = Draw(s);
        EXPECT_FLOAT_EQ(renderer->LastFrame().renderScale, scale);
        ASSERT_EQ(f.width, full.width);
        ASSERT_EQ(f.height, full.height);
        // Stretched over the whole window: every corner shows the background, not black.
        for (const glm::ivec2 corner : {glm::ivec2(0, 0), glm::ivec2(f.width - 1, 0),
                                        glm::ivec2(0, f.height - 1), glm::ivec2(f.width - 1, f.height - 1)})
            EXPECT_TRUE(rt::Near(rt::At(f, corner.x, corner.y), {0, 153, 0})) << scale << " at " << corner.x;
        // The box is as big as before and where the camera says it is.
        const int red = rt::Count(f, {0, 0, f.width, f.height}, Reddish);
        EXPECT_NEAR(red, fullRed, fullRed * 0.15) << scale;
        EXPECT_TRUE(Reddish(rt::At(f, static_cast<int>(centre.x), static_cast<int>(centre.y)))) << scale;
        // The panel and its text are the same pixels as at full size.
        EXPECT_EQ(rt::Differing(full, f, panelBox, 0), 0) << scale;
    }

    // Back at full size, the frame is the one drawn first.
    renderer->Scale().SetFixed(1.0f);
    const tw::FramePixels again = Draw(s);
    EXPECT_EQ(rt::Differing(full, again, {0, 0, full.width, full.height}, 0), 0);
}

// A runner that waits between frames marks where each frame's work begins and finishes it before
// waiting: the automatic scale then sees the work alone. One that does not mark it is taken to
// never wait, and the waits count as the frames' time.
TEST_F(ScaledDrawing, TheAutomaticScaleCountsAFramesWorkAndNotTheWaitAfterIt) {
    tw::Scene& s = NewScene([](tw::Scene& scene) {
        tw::GameObject* e = scene.CreateObject("Eye");
        e->AddComponent<tw::Camera>()->clearColor = {0.0f, 0.3f, 0.6f, 1.0f};
        tw::GameObject* box = scene.CreateObject("Box");
        box->transform.localPosition = {0, 0, 8};
        box->AddComponent<tw::MeshRenderer>()->mesh =
            std::make_shared<const tw::MeshData>(tw::MeshBuilder::Box(glm::vec3(2.0f), {1, 0, 0, 1}));
    });
    // A budget that a small window's frame is far inside even on a busy machine (a few of its
    // frames may take tens of milliseconds while other tests run), and that the wait alone runs
    // over.
    constexpr double budget = 120.0;
    constexpr auto wait = std::chrono::milliseconds(150);
    tw::RenderScale& scale = renderer->Scale();
    scale.SetAutomatic(budget);
    for (int i = 0; i < tw::RenderScale::kWindow; ++i) {
        renderer->BeginFrameWork();
        renderer->RenderFrame(s);
        renderer->Finish();
        std::this_thread::sleep_for(wait);
    }
    const float climbed = scale.Current();
    EXPECT_GT(climbed, tw::RenderScale::kAutomaticLowest);
    for (int i = 0; i < tw::RenderScale::kWindow; ++i) {
        renderer->RenderFrame(s);
        renderer->Finish();
        std::this_thread::sleep_for(wait);
    }
    EXPECT_LT(scale.Current(), climbed);
}

}  // namespace
