/*
 * Runs tweens frame by frame on a headless runner and checks the values they leave on objects and
 * widgets. Each test builds a scene, starts its tweens and then steps a counted number of frames,
 * so an expectation depends on the frames stepped before it. The first test sets game time against
 * real time through the shared time scale. The second covers delay, cancelling and the loss of the
 * target object, and ends with direct checks of the easing function.
 */
#include "EngineFixture.h"
#include "engine/Tween.h"
#include "engine/ui/Widget.h"

using tw::Ease;
using tw::GameObject;
using tw::Scene;
using tw::Tween;

TEST_F(EngineTest, TweensOnGameTimeFreezeAtTimeScaleZeroAndOnRealTimeGoOn) {
    GameObject *game = nullptr, *real = nullptr;
    tw::Widget* panel = nullptr;
    LoadScene("S", [&](Scene& s) {
        game = s.CreateObject("game");
        real = s.CreateObject("real");
        panel = s.CreateObject("panel")->AddComponent<tw::Widget>();
    });
    int gameDone = 0, realDone = 0;
    Tween::Move(*game, {6, 0, 0}, 1.0f, {.onComplete = [&] { ++gameDone; }});
    Tween::Scale(*real, {3, 3, 3}, 1.0f, {.realTime = true, .onComplete = [&] { ++realDone; }});
    Tween::Fade(*panel, 0.0f, 1.0f, {.realTime = true});
    runner.StepFrames(30);  // 0.5 s
    // Half of the one-second run has passed: 6 * 0.5 = 3 for the move, 1 + (3 - 1) * 0.5 = 2 for
    // the scale.
    EXPECT_NEAR(game->transform.localPosition.x, 3.0f, 0.01f);
    EXPECT_NEAR(real->transform.localScale.x, 2.0f, 0.01f);
    EXPECT_NEAR(panel->color.a, 0.5f, 0.01f);

    tw::Time::timeScale = 0.0f;
    // A quarter second more takes the real-time scale to 1 + 2 * 0.75 = 2.5.
    runner.StepFrames(15);
    EXPECT_NEAR(game->transform.localPosition.x, 3.0f, 0.01f) << "game time stands still";
    EXPECT_NEAR(real->transform.localScale.x, 2.5f, 0.01f) << "real time goes on";
    runner.StepFrames(30);
    EXPECT_FLOAT_EQ(real->transform.localScale.y, 3.0f);
    EXPECT_EQ(realDone, 1);
    EXPECT_EQ(gameDone, 0);

    tw::Time::timeScale = 1.0f;
    // The game-time move still has half a second to go; 40 frames are about 0.67 s.
    runner.StepFrames(40);
    EXPECT_FLOAT_EQ(game->transform.localPosition.x, 6.0f) << "ends exactly on the target";
    EXPECT_FLOAT_EQ(panel->color.a, 0.0f);
    EXPECT_EQ(gameDone, 1) << "the completion callback runs once";
    EXPECT_EQ(realDone, 1);
}

TEST_F(EngineTest, TweensEaseWaitCancelAndDieWithTheirObject) {
    GameObject *a = nullptr, *b = nullptr, *doomed = nullptr;
    tw::Widget* w = nullptr;
    Scene& s = LoadScene("S", [&](Scene& scene) {
        a = scene.CreateObject("a");
        b = scene.CreateObject("b");
        doomed = scene.CreateObject("doomed");
        w = scene.CreateObject("w")->AddComponent<tw::Widget>();
    });
    bool cancelledDone = false, doomedDone = false;
    std::vector<float> values;
    const tw::TweenId eased = Tween::MoveWidget(*w, {100, 0}, 1.0f, {.ease = Ease::InQuad, .delay = 0.5f});
    const tw::TweenId cancelled =
        Tween::Move(*a, {10, 0, 0}, 1.0f, {.onComplete = [&] { cancelledDone = true; }});
    Tween::Move(*doomed, {1, 0, 0}, 0.5f, {.onComplete = [&] { doomedDone = true; }});
    Tween::Value(*b, 10.0f, 20.0f, 0.25f, [&](float v) { values.push_back(v); });
    // One frame more than the 15 that make 0.25 s, so the value tween has surely delivered its end
    // value.
    runner.StepFrames(16);  // 0.25 s
    EXPECT_EQ(values.back(), 20.0f);
    EXPECT_EQ(w->anchoredPosition.x, 0.0f) << "still waiting out its delay";
    EXPECT_TRUE(Tween::Cancel(cancelled));
    EXPECT_FALSE(Tween::Cancel(cancelled));
    const float stoppedAt = a->transform.localPosition.x;
    s.Destroy(doomed);
    // Of the 60 frames so far, 30 went on the delay; the other half second gives 0.5 * 0.5 = 0.25
    // of 100.
    runner.StepFrames(44);  // 1.0 s in: the eased move is half way through its time
    EXPECT_NEAR(w->anchoredPosition.x, 25.0f, 1.0f) << "in-quad: a quarter of the way at half time";
    EXPECT_TRUE(Tween::IsRunning(eased));
    EXPECT_EQ(a->transform.localPosition.x, stoppedAt);
    EXPECT_FALSE(cancelledDone) << "a cancelled tween does not complete";
    EXPECT_FALSE(doomedDone) << "a tween dies with its object";
    runner.StepFrames(40);
    EXPECT_FLOAT_EQ(w->anchoredPosition.x, 100.0f);
    EXPECT_FALSE(Tween::IsRunning(eased));

    struct Case {
        Ease ease;
        float half;
    };
    // The out curves mirror the in curves: 1 - 0.5^2 = 0.75 and 1 - 0.5^3 = 0.875.
    for (const Case& c : {Case{Ease::Linear, 0.5f}, Case{Ease::InQuad, 0.25f}, Case{Ease::OutQuad, 0.75f},
                          Case{Ease::InOutQuad, 0.5f}, Case{Ease::OutCubic, 0.875f}}) {
        EXPECT_FLOAT_EQ(tw::EaseValue(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(tw::EaseValue(c.ease, 0.5f), c.half);
        EXPECT_FLOAT_EQ(tw::EaseValue(c.ease, 1.0f), 1.0f);
    }
    EXPECT_GT(tw::EaseValue(Ease::OutBack, 0.8f), 1.0f) << "overshoots before settling";
    EXPECT_FLOAT_EQ(tw::EaseValue(Ease::OutBack, 1.0f), 1.0f);
}
