// The dashboard countdowns of the time-out and knockout matches.
#include <string>
#include <vector>

#include "modes/Countdown.h"
#include "modes/KartElimination.h"
#include "modes/KnockoutTrial.h"
#include "modes/TimeTrial.h"
#include "race/GameManager.h"
#include "tests/modes/RaceHubWorld.h"

namespace modes_test {
namespace {

// Checks how the countdown text is rounded, how a time-out match runs down to a loss and how a
// knockout match takes out karts. The text cases call Countdown::Text directly, while the two
// fixtures build the race hub, put the match rule on a Track object and step the engine frame by
// frame. Results are read back from the shared hub and dashboard. The scene has to be built before
// a rule is added or a hub field is set, because the helpers look up the active scene and the live
// GameManager.
struct TextCase {
    float secondsLeft;
    const char* shown;
};

// Ties go to the even second, so 5.5 and 6.5 both show 06. Rounding has to come before the split
// into minutes: 119.5 becomes 120 and then 02 : 00, while splitting first would leave 59.5 seconds
// and show 01 : 60.
TEST(CountdownText, NearestSecondWithHalvesToEven) {
    const TextCase cases[] = {{30.0f, "00 : 30"},
                              {29.4f, "00 : 29"},
                              {4.5f, "00 : 04"},
                              {5.5f, "00 : 06"},
                              {6.5f, "00 : 06"},
                              {0.6f, "00 : 01"},
                              {61.0f, "01 : 01"},
                              {125.2f, "02 : 05"},
                              // Just short of a whole minute rounds up to it, never to ":60".
                              {59.5f, "01 : 00"},
                              {59.7f, "01 : 00"},
                              {119.5f, "02 : 00"},
                              {119.9f, "02 : 00"},
                              {59.4f, "00 : 59"},
                              {60.5f, "01 : 00"}};
    for (const TextCase& c : cases) EXPECT_EQ(Countdown::Text(c.secondsLeft), c.shown) << c.secondsLeft;
}

class TimeOutCountdown : public RaceHubWorld {
  protected:
    TimeTrial* AddTimeTrial(float levelTime = 30.0f, float tempTime = 0.0f) {
        tw::GameObject* track = tw::SceneManager::ActiveScene()->CreateObject("Track");
        auto* trial = track->AddComponent<TimeTrial>();
        trial->levelTime = levelTime;
        trial->tempTime = tempTime;
        return trial;
    }
};

TEST_F(TimeOutCountdown, CountsDownOnceASecondWarnsFromSixAndIsLostBelowZero) {
    Build();
    TimeTrial* trial = AddTimeTrial();
    Frame();
    EXPECT_TRUE(Dash().timerObject->activeSelf());

    std::vector<std::string> shown;
    std::vector<bool> warning;
    tw::LogCapture log;
    // The cap of 40 texts ends the loop if the display keeps changing past the expected 30 without
    // the match being lost.
    while (Hub().gameState == GameState::GamePlay && shown.size() < 40) {
        if (shown.empty() || shown.back() != TimerText()) {
            shown.push_back(TimerText());
            // Sampled in the same frame as the new text, so warning[i] belongs to shown[i].
            warning.push_back(Dash().outOfTime());
        }
        Frame();
    }
    // Has to stop the test on a mismatch, because the loop below indexes both vectors up to 29.
    ASSERT_EQ(shown.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "00 : %02d", 30 - i);
        EXPECT_EQ(shown[i], expected);
        // The warning comes on with 00 : 06, a fifth of the starting 30 s.
        EXPECT_EQ(warning[i], 30 - i <= 6) << expected;
    }
    EXPECT_EQ(TimerText(), "00 : 01");  // never 00 : 00
    EXPECT_LT(trial->levelTime, 0.0f);
    EXPECT_GT(trial->levelTime, -2.0f / 60.0f);  // lost in the first frame below zero
    EXPECT_EQ(Hub().gameState, GameState::GameLose);
    EXPECT_TRUE(Hub().failPanelShown());
    EXPECT_FALSE(Dash().outOfTime());
    EXPECT_EQ(log.Count("Level Failed"), 1);
    EXPECT_FLOAT_EQ(tw::Time::timeScale, 0.0f);
}

TEST_F(TimeOutCountdown, ExactHalvesRefreshToTheEvenSecond) {
    Build();
    TimeTrial* atFourAndAHalf = AddTimeTrial(4.5f, 99.0f);
    Frame();
    EXPECT_EQ(TimerText(), "00 : 04");
    // The expected 06 depends on the display being written before the frame's time is taken off:
    // 5.5 less 1/60 s would round to 5.
    atFourAndAHalf->levelTime = 5.5f;
    Frame();
    EXPECT_EQ(TimerText(), "00 : 06");
}

TEST_F(TimeOutCountdown, StandsStillOutOfPlayAndTakesPickupSecondsWhileSubscribed) {
    Build();
    TimeTrial* trial = AddTimeTrial();
    Hub().gameState = GameState::GamePause;
    // No refresh happens during the pause, so the text stays as empty as it was built.
    Run(3.0f);
    EXPECT_FLOAT_EQ(trial->levelTime, 30.0f);
    EXPECT_EQ(TimerText(), "");

    PickUpHelper::timer.Raise(7.0f);
    EXPECT_FLOAT_EQ(trial->levelTime, 37.0f);
    EXPECT_FLOAT_EQ(trial->totalTime, 30.0f);  // pickups never move the warning threshold

    // Disabling the rule must drop its subscription; otherwise the second pickup would lift the
    // time from 37 to 44.
    trial->SetEnabled(false);
    EXPECT_FALSE(PickUpHelper::timer.HasSubscribers());
    PickUpHelper::timer.Raise(7.0f);
    EXPECT_FLOAT_EQ(trial->levelTime, 37.0f);
}

TEST_F(TimeOutCountdown, APickupAboveAFifthSwitchesTheWarningOffAtTheNextRefresh) {
    Build();
    TimeTrial* trial = AddTimeTrial();
    ASSERT_TRUE(RunUntil(30.0f, [] { return Dash().outOfTime(); }));
    // The warning starts at about 6 s left, so 8 more give about 14. A refresh comes within a
    // second, which leaves about 13, above the 12 checked below.
    PickUpHelper::timer.Raise(8.0f);
    EXPECT_TRUE(Dash().outOfTime());  // judged again only when the display refreshes
    ASSERT_TRUE(RunUntil(1.1f, [] { return !Dash().outOfTime(); }));
    EXPECT_GT(trial->levelTime, 12.0f);
}

class KnockoutCountdown : public RaceHubWorld {
  protected:
    // The race list in its latest rank order: first place first.
    void Race(const std::vector<std::string>& names) {
        Build([&](tw::Scene& s) {
            for (const std::string& n : names) AddKartRoot(s, n, n == "You" ? "Player" : "Cars", n);
        });
        // Filled after the build because the list lives on the running hub and takes handles to
        // karts in the loaded scene.
        for (const std::string& n : names)
            Hub().allCars->push_back(tw::SceneManager::ActiveScene()
                                         ->Find(n)
                                         ->GetComponent<CheckPointTriggered>()
                                         ->HandleAs<CheckPointTriggered>());
        Hub().totalVehicles = static_cast<int>(names.size());
        tw::GameObject* track = tw::SceneManager::ActiveScene()->CreateObject("Track");
        knockout = track->AddComponent<KnockoutTrial>();
    }
    // Goes through the scene's objects by name, so it also returns a kart that has been switched
    // off, as the elimination checks need. Returns null when no name matches.
    static tw::GameObject* Kart(const std::string& name) {
        for (auto& o : tw::SceneManager::ActiveScene()->Objects())
            if (o->name == name) return o.get();
        return nullptr;
    }
    KnockoutTrial* knockout = nullptr;
};

TEST_F(KnockoutCountdown, TakesOutTheLastKartEveryTwentyFiveSecondsOfPlay) {
    Race({"You", "Second", "Third"});
    Run(1.0f);
    EXPECT_EQ(TimerText(), "00 : 25");
    // A pause in the first interval: the interval still holds 25 s of play.
    Hub().gameState = GameState::GamePause;
    Run(10.0f);
    Hub().gameState = GameState::GamePlay;
    ASSERT_TRUE(RunUntil(30.0f, [] { return Hub().allCars->size() == 2; }));
    const KartElimination* third = KartElimination::Of(*Kart("Third"));
    ASSERT_NE(third, nullptr);
    // 25 s of play plus the 10 s pause: the time stamp keeps running while the interval stands
    // still. The next kart follows one full interval later, at 60.
    EXPECT_NEAR(third->eliminatedAt, 35.0, 0.1);
    EXPECT_FALSE(Kart("Third")->activeSelf());
    EXPECT_EQ(Hub().totalVehicles, 2);
    Frame();
    EXPECT_EQ(TimerText(), "00 : 25");  // the restarted interval refreshes at once

    ASSERT_TRUE(RunUntil(26.0f, [] { return Hub().allCars->size() == 1; }));
    EXPECT_NEAR(KartElimination::Of(*Kart("Second"))->eliminatedAt, 60.0, 0.1);
    // The player alone: the countdown restarts and nothing more happens.
    Run(60.0f);
    EXPECT_EQ(Hub().allCars->size(), 1u);
    EXPECT_EQ(Hub().gameState, GameState::GamePlay);
    EXPECT_EQ(KartElimination::Of(*Kart("You")), nullptr);
}

// The player is marked as eliminated after 25 s, but the race goes on until the loss. The 3.1 s
// limit is 186 frames, six more than the 3 s delay takes.
TEST_F(KnockoutCountdown, ThePlayerInLastPlaceLosesThreeSecondsLater) {
    Race({"Leader", "You"});
    ASSERT_TRUE(RunUntil(26.0f, [] { return KartElimination::Of(*Kart("You")) != nullptr; }));
    EXPECT_EQ(Hub().allCars->size(), 2u);  // the player stays on the list
    EXPECT_EQ(Hub().gameState, GameState::GamePlay);
    ASSERT_TRUE(RunUntil(3.1f, [] { return Hub().gameState == GameState::GameLose; }));
    EXPECT_TRUE(Hub().failPanelShown());
}

}  // namespace
}  // namespace modes_test
