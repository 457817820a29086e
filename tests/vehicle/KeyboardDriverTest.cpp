// Keys only, with a person's reaction time: every racing track must still be got round about as
// quickly as the computer's own driving does it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "race/PlayerData.h"
#include "tests/race/RaceTestSupport.h"
#include "tests/vehicle/KeyboardDriver.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointTriggered.h"
#include "vehicle/CarController.h"
#include "vehicle/KartRescue.h"

namespace {
using tw::testing::KeyboardDriver;

// Runs a level as a one-lap race, driven either by the autopilot or by a KeyboardDriver feeding
// keys, and boils it down to a Run, so that the two ways of driving can be compared on the same
// track.
class KeyboardPlay : public ::testing::Test {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }

    struct Run {
        bool finished = false;
        float seconds = 0.0f;  // from the green light to the line
        int rescues = 0;
        int touches = 0;  // times a computer kart came into touch with the player's
        int touchFrames = 0;
    };

    static Run Race(int level, bool keyboard) {
        ResetRaceProcess();
        // Set after the reset and before LoadRace, so that the race is loaded with the choice
        // already made.
        RaceOptions::autoplay = !keyboard;
        // One lap tells as much as several.
        RaceContent::Shared()->gameData->levelSelectionData.at(static_cast<size_t>(level - 1)).totalLaps = 1;
        GameManager& gm = LoadRace(level);
        const LevelSelectionData* data = gm.level();
        const auto track = RaceContent::Shared()->track(data->country);
        KeyboardDriver driver(track->centerLine);
        tw::HeadlessRunner runner;
        runner.StepFrame();
        tw::CarController* car = gm.GetCurrentKart();
        const auto* stats = car->GetComponent<CarStats>();
        // 43,200 frames, 12 minutes at 60 a second: a kart that never gets round ends the loop
        // with finished still false instead of hanging the test.
        const int limit = 60 * 60 * 12;
        Run run;
        std::vector<const b2Body*> touching, before, field;
        for (auto& kart : gm.AIKarts)
            if (const auto* body = kart->GetComponent<tw::Rigidbody>(); body && body->body())
                field.push_back(body->body());
        for (int frame = 0; frame < limit && !stats->statusRaceCompleted && !RaceReport::RaceOver();
             ++frame) {
            if (keyboard && car->canControl) driver.Frame(*car);
            runner.StepFrame();
            // Last frame's contacts move to before, and touching is refilled from empty; the
            // comparison below needs both.
            before.swap(touching);
            touching.clear();
            // Box2D lists a contact per pair of fixtures, so one kart can turn up several times;
            // each body is kept once, and walls are left out by looking it up in field.
            if (const tw::Rigidbody* body = car->rigidbody(); body && body->body())
                for (const b2ContactEdge* e = body->body()->GetContactList(); e; e = e->next)
                    if (e->contact->IsTouching() &&
                        std::find(field.begin(), field.end(), e->other) != field.end() &&
                        std::find(touching.begin(), touching.end(), e->other) == touching.end())
                        touching.push_back(e->other);
            // A touch counts when it begins, its frames for as long as it lasts: one kart leaning
            // on the player for 30 frames adds 1 to touches and 30 to touchFrames.
            for (const b2Body* b : touching) {
                if (std::find(before.begin(), before.end(), b) == before.end()) ++run.touches;
                ++run.touchFrames;
            }
        }
        // The driver's last Frame may have left keys down, which would carry over into whatever
        // runs next.
        tw::Input::ReleaseAll();
        run.finished = stats->statusRaceCompleted;
        run.seconds = static_cast<float>(stats->totalTimeTaken) - 7.0f;
        run.rescues = car->GetComponent<tw::KartRescue>()->rescues();
        return run;
    }
};

// One racing level per track, each the track's first level of a plain race.
TEST_F(KeyboardPlay, EveryTrackIsFinishedWithKeysNearlyAsFastAsTheAutopilot) {
    const int levels[] = {1, 3, 6, 9, 12, 15, 18};
    int rescuedTracks = 0;
    for (int level : levels) {
        const Run autopilot = Race(level, false);
        const Run keys = Race(level, true);
        // Printed ahead of the checks, so the figures are there even when one fails; the max keeps
        // the ratio from dividing by zero.
        std::printf(
            "level %2d: autopilot %5.0f s, keyboard %5.0f s (%.2fx), rescues %d, touches %d (%d frames) / "
            "autopilot %d (%d)\n",
            level, autopilot.seconds, keys.seconds, keys.seconds / std::max(1.0f, autopilot.seconds),
            keys.rescues, keys.touches, keys.touchFrames, autopilot.touches, autopilot.touchFrames);
        // Without an autopilot time there is nothing to measure against, so this ends the test,
        // while a failure with keys lets the other levels run.
        ASSERT_TRUE(autopilot.finished) << "level " << level;
        EXPECT_TRUE(keys.finished) << "level " << level;
        // An autopilot time of 60 s allows the keys 78 s.
        EXPECT_LE(keys.seconds, autopilot.seconds * 1.3f) << "level " << level;
        if (keys.rescues > 0) ++rescuedTracks;
    }
    // With seven levels the bound is 6, so three tracks with a rescue pass and four fail.
    EXPECT_LE(rescuedTracks * 2, static_cast<int>(std::size(levels)) - 1) << "most tracks need no rescue";
}

}  // namespace
