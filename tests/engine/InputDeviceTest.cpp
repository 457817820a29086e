/*
 * Feeds keys, axes and touches into the engine and checks what polling code and buttons see, then
 * covers widget scaling, link filtering, random numbers and device facts. Fed input is read after
 * a frame step, so the input tests go feed, step, check. Device and Random keep process-wide
 * state, so the tests without the fixture reset or seed it themselves.
 */
#include "EngineFixture.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

using tw::Input;
using tw::KeyCode;
using tw::TouchPhase;

TEST_F(EngineTest, KeysGoDownHeldAndUpAcrossFrames) {
    LoadScene("S", [](tw::Scene& s) { s.CreateObject("x"); });
    Input::FeedKey(KeyCode::Escape, true);
    runner.StepFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // No release was fed, so the key stays held, but its down edge lasts for a single frame.
    runner.StepFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::FeedKey(KeyCode::Escape, false);
    runner.StepFrame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));

    Input::FeedKey(KeyCode::Left, true);
    Input::FeedKey(KeyCode::W, true);
    runner.StepFrame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
    // The result stays at -1 and does not become -0.6, so key and stick are not added together.
    Input::FeedAxis("Horizontal", 0.4f);  // a stick pushed less far than the key does not win
    runner.StepFrame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
}

TEST_F(EngineTest, TouchesReachTheTopButtonAndACancelledTouchReleasesWithoutClicking) {
    tw::Button *below = nullptr, *top = nullptr;
    int belowClicks = 0, topClicks = 0;
    LoadScene("S", [&](tw::Scene& s) {
        auto* canvasObject = s.CreateObject("Canvas");
        canvasObject->AddComponent<tw::Canvas>();
        below = s.CreateObject("below", canvasObject)->AddComponent<tw::Button>();
        // Neither button sets an anchor or size, so both cover the same area and the one created
        // later lies on top.
        top = s.CreateObject("top", canvasObject)->AddComponent<tw::Button>();
        below->AddListener([&] { ++belowClicks; });
        top->AddListener([&] { ++topClicks; });
    });
    const glm::vec2 centre(640, 360);
    Input::FeedTouch(1, TouchPhase::Began, centre);
    runner.StepFrame();
    EXPECT_TRUE(top->pressed());
    EXPECT_FALSE(below->pressed());
    Input::FeedTouch(1, TouchPhase::Ended, centre);
    runner.StepFrame();
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(belowClicks, 0);

    Input::FeedTouch(2, TouchPhase::Began, centre);
    runner.StepFrame();
    // A cancelled touch must clear the pressed state just as an ended one does, but leave the
    // click count at 1.
    Input::FeedTouch(2, TouchPhase::Canceled, centre);
    runner.StepFrame();
    EXPECT_FALSE(top->pressed());
    EXPECT_EQ(topClicks, 1);

    top->interactable = false;
    top->Click();
    EXPECT_EQ(topClicks, 1);
}

TEST_F(EngineTest, WidgetRectsScaleFromTheReferenceResolution) {
    tw::Image* corner = nullptr;
    tw::Device::SetScreenSize(2560, 1440);
    LoadScene("S", [&](tw::Scene& s) {
        auto* c = s.CreateObject("Canvas");
        c->AddComponent<tw::Canvas>();
        corner = s.CreateObject("corner", c)->AddComponent<tw::Image>();
        corner->SetAnchor({1, 0});
        corner->sizeDelta = {200, 100};
        corner->anchoredPosition = {-20, 20};
    });
    const tw::Rect r = corner->ScreenRect();
    // The expected numbers show a scale of 2. Anchor x = 1 is the right edge at 2560, the offset
    // of -20 becomes -40 and the width of 200 becomes 400, so the left edge lies at 2120.
    EXPECT_FLOAT_EQ(r.x, 2560 - 40 - 400);
    EXPECT_FLOAT_EQ(r.y, 40);
    EXPECT_FLOAT_EQ(r.width, 400);
    EXPECT_FLOAT_EQ(r.height, 200);
}

TEST(Device, OpeningLinksAcceptsOnlyWebAndStoreAddresses) {
    tw::Device::Reset();
    // On Unix, true is a command that does nothing and succeeds, so accepted links open no browser
    // during the test.
    tw::Device::SetLinkOpener("true");
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"market://details?id=com.example.game", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://x.org/$(reboot)", true},  // handed over as one argument, never to a shell
        {"", false},
    };
    for (const Case& c : cases) {
        tw::LogCapture log;
        EXPECT_EQ(tw::Device::OpenURL(c.url), c.ok) << c.url;
        EXPECT_EQ(log.ContainsError("Refused"), !c.ok) << c.url;
    }
    // Puts the link opener back, since it would otherwise stay set for later tests.
    tw::Device::Reset();
}

TEST(RandomSource, RangesAndRepeatability) {
    // A fixed seed repeats the same draws, so the check that both 1 and 3 turn up cannot fail by
    // chance on some runs.
    tw::Random::InitState(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = tw::Random::Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4) << "the upper bound of an integer range is excluded";
        const float f = tw::Random::Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        sawLow |= v == 1;
        sawHigh |= v == 3;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(tw::Random::Range(5, 5), 5);
    tw::Random::InitState(99);
    const int a = tw::Random::Range(0, 1000000);
    tw::Random::InitState(99);
    EXPECT_EQ(tw::Random::Range(0, 1000000), a);
}

TEST(DeviceFacts, AreSensibleOnThisMachine) {
    tw::Device::Reset();
    EXPECT_GT(tw::Device::systemMemorySizeMB(), 0);
    EXPECT_FALSE(tw::Device::deviceModel().empty());
    tw::Device::OverrideReachability(tw::NetworkReachability::NotReachable);
    EXPECT_EQ(tw::Device::internetReachability(), tw::NetworkReachability::NotReachable);
    tw::Device::Reset();
}
