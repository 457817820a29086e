/*
 * Sends karts into checkpoint volumes in a chosen order and reads back the kart's
 * triggeredCheckPoint counter, its CarStats and the race controller. Most tests call
 * OnTriggerEnter on the checkpoint directly, so the entry order is exact; one moves a kart and
 * leaves the contacts to physics, and one calls the kart's own OnTriggerEnter instead. levelLaps
 * decides whether an arrival at the last checkpoint is a lap or the finish, so tests that depend
 * on it set it before the first entry. Places and the count of finished karts start from zero.
 */
#include "race/LevelManager.h"
#include "tests/tracking/TrackingFixture.h"

namespace {

// The entries are the input; counter, laps and finished are the state expected once all of them
// have been made. The text in what goes into the failure message to tell the cases apart.
struct OrderCase {
    const char* what;
    std::vector<int> entries;  // checkpoint numbers entered, in order
    int counter;
    int laps;
    bool finished;
};

class CheckpointOrder : public TrackingTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(CheckpointOrder, OnlyTheNextCheckpointAdvancesTheCounter) {
    const OrderCase& c = GetParam();
    // With two laps, the first arrival at checkpoint 3 counts a lap and the second ends the race,
    // so one setting serves both kinds of case.
    gm->levelLaps = 2;
    auto checkpoints = AddCheckpoints(3);
    FixtureKart kart = AddKart("Rival", false);
    tw::LogCapture log;
    // Checkpoint numbers start at 1 and the vector at 0, hence n - 1.
    for (int n : c.entries) checkpoints[n - 1]->OnTriggerEnter(*kart.collider);
    EXPECT_EQ(kart.counter->triggeredCheckPoint, c.counter) << c.what;
    EXPECT_EQ(kart.stats->lapsCovered, c.laps) << c.what;
    EXPECT_EQ(kart.stats->statusRaceCompleted, c.finished) << c.what;
}

// In {1, 3, 2, 3} the 1 lifts the counter to 1, the first 3 is ignored because 2 is due, 2 lifts
// it to 2, and the last 3 completes the lap: counter back to 0, one lap. The finishing arrival
// behaves differently. In {1, 2, 3, 1, 2, 3} it leaves the counter at 3 and lapsCovered at 1,
// since the last lap ends the race instead of being added.
INSTANTIATE_TEST_SUITE_P(Sequences, CheckpointOrder,
                         ::testing::Values(OrderCase{"one clean lap", {1, 2, 3}, 0, 1, false},
                                           OrderCase{"the lap line alone", {3}, 0, 0, false},
                                           OrderCase{"a checkpoint skipped", {1, 3}, 1, 0, false},
                                           OrderCase{"driven in reverse", {3, 2, 1}, 1, 0, false},
                                           OrderCase{"one checkpoint twice", {1, 1, 2, 3}, 0, 1, false},
                                           OrderCase{"the lap line twice", {1, 2, 3, 3}, 0, 1, false},
                                           OrderCase{"back for the missed one", {1, 3, 2, 3}, 0, 1, false},
                                           OrderCase{"two laps finish", {1, 2, 3, 1, 2, 3}, 3, 1, true}));

// Three rounds give lapsCovered 2, because the third arrival at the line takes the finish path,
// which neither adds a lap nor logs one.
TEST_F(TrackingTest, LapsAreLoggedUntilTheLastOneFinishes) {
    gm->levelLaps = 3;
    auto checkpoints = AddCheckpoints(2);
    FixtureKart kart = AddKart("Rival", false);
    tw::LogCapture log;
    for (int lap = 0; lap < 3; ++lap)
        for (auto* cp : checkpoints) cp->OnTriggerEnter(*kart.collider);
    EXPECT_TRUE(log.Contains("lapscover:1"));
    EXPECT_TRUE(log.Contains("lapscover:2"));
    EXPECT_FALSE(log.Contains("lapscover:3"));
    EXPECT_EQ(kart.stats->lapsCovered, 2);
    EXPECT_TRUE(kart.stats->statusRaceCompleted);
    // Finishing switches the kart's controller off. gameWinCheck stays false because this kart is
    // a rival; the player's finish is what sets it.
    EXPECT_FALSE(kart.car->enabled());
    EXPECT_FALSE(gm->gameWinCheck);
}

// Two effects of a lap are told apart here: the label follows the player alone, while the pickups
// return on a lap by either kart.
TEST_F(TrackingTest, LapCounterShowsThePlayersLapsWhileAnyKartsLapBringsThePickupsBack) {
    gm->levelLaps = 3;
    auto checkpoints = AddCheckpoints(2);
    FixtureKart rival = AddKart("Rival", false);
    FixtureKart player = AddKart("Player", true);
    auto* level = scene->CreateObject("Track")->AddComponent<LevelManager>();
    tw::GameObject* pickup = scene->CreateObject("Pickup");
    level->collectableObject = {pickup->handle()};
    gm->levelManager = level->HandleAs<LevelManager>();
    // Written by hand as the label's starting value, so a rival's lap that touched it would show.
    laps->text = "1/3";
    auto lap = [&](FixtureKart& k) {
        // Switched off before the lap, so finding the pickup active afterwards proves that this
        // lap brought it back.
        pickup->SetActive(false);
        for (auto* cp : checkpoints) cp->OnTriggerEnter(*k.collider);
    };

    lap(rival);
    lap(rival);  // the rival is on its last lap, the player still on its first
    EXPECT_EQ(laps->text, "1/3");
    EXPECT_TRUE(pickup->activeSelf());
    lap(player);
    // The label shows the lap being driven: one lap covered plus one, out of three.
    EXPECT_EQ(laps->text, "2/3");
    EXPECT_TRUE(pickup->activeSelf());
}

// With one lap to drive, the first arrival at checkpoint 3 is already the finish, so lapsCovered
// stays 0 and no lap is logged.
TEST_F(TrackingTest, SingleLapRaceFinishesOnTheFirstArrivalWithoutALap) {
    gm->levelLaps = 1;
    auto checkpoints = AddCheckpoints(3);
    FixtureKart player = AddKart("Player", true);
    // The fraction shows that the finish time is cut to whole seconds, not rounded: 61.9 becomes
    // 61.
    tw::Time::timeSinceLevelLoad = 61.9;
    tw::LogCapture log;
    for (auto* cp : checkpoints) cp->OnTriggerEnter(*player.collider);
    EXPECT_FALSE(log.Contains("lapscover:"));
    EXPECT_EQ(player.stats->lapsCovered, 0);
    EXPECT_TRUE(player.stats->statusRaceCompleted);
    EXPECT_EQ(player.stats->totalTimeTaken, 61);
    EXPECT_EQ(player.stats->carCurrentPos, 0);
    // The fixture starts this at -1, so the first finisher raises it to 0, which is also that
    // kart's zero-based place.
    EXPECT_EQ(gm->vehicleCompletedRace, 0);
    EXPECT_TRUE(gm->gameWinCheck);  // the player's finish runs the result path
}

struct ReentryCase {
    const char* what;
    bool secondCollider;  // a tagged collider on a child object, entering right after the body
};
class FinishedKart : public TrackingTest, public ::testing::WithParamInterface<ReentryCase> {};

// A finished kart that meets the line again must not be counted as another finisher. If it were,
// the second kart's place would move from 1 to 2 and vehicleCompletedRace would end at 2.
TEST_P(FinishedKart, MeetingTheLineAgainKeepsItsPlaceAndTime) {
    const ReentryCase& c = GetParam();
    gm->levelLaps = 1;
    auto checkpoints = AddCheckpoints(2);
    FixtureKart first = AddKart("First", false);
    FixtureKart second = AddKart("Second", false);
    tw::GameObject* bumper = scene->CreateObject("Bumper", first.root);
    bumper->tag = "Cars";
    auto* bumperCollider = bumper->AddComponent<tw::BoxCollider>();
    tw::Time::timeSinceLevelLoad = 50.0;
    for (auto* cp : checkpoints) cp->OnTriggerEnter(*first.collider);
    // Here the other kart finishes at 52 before the first returns at 58, so a repeated finish
    // would change both place and time. With the second collider the clock stays at 50, and a
    // repeat would show in the places.
    if (!c.secondCollider) {
        tw::Time::timeSinceLevelLoad = 52.0;
        for (auto* cp : checkpoints) cp->OnTriggerEnter(*second.collider);
        tw::Time::timeSinceLevelLoad = 58.0;
    }
    checkpoints.back()->OnTriggerEnter(c.secondCollider ? *bumperCollider : *first.collider);
    if (c.secondCollider)
        for (auto* cp : checkpoints) cp->OnTriggerEnter(*second.collider);

    EXPECT_EQ(first.stats->carCurrentPos, 0) << c.what;
    EXPECT_EQ(first.stats->totalTimeTaken, 50) << c.what;
    // The counter rests at the number of the last checkpoint after a finish; it does not return to
    // 0 as it does after a lap.
    EXPECT_EQ(first.counter->triggeredCheckPoint, 2) << c.what;
    EXPECT_EQ(first.stats->lapsCovered, 0) << c.what;
    EXPECT_EQ(second.stats->carCurrentPos, 1) << c.what;
    EXPECT_EQ(gm->vehicleCompletedRace, 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Ways, FinishedKart,
                         ::testing::Values(ReentryCase{"pushed back over the line later", false},
                                           ReentryCase{"a second collider at the finish", true}));

// The single checkpoint is both the next one due and the lap line, so an entry completes a lap at
// once and the counter is back at 0 afterwards. Four entries give four laps.
TEST_F(TrackingTest, OneCheckpointTrackCountsALapAtEveryEntry) {
    gm->levelLaps = 0;  // never finishes
    auto checkpoints = AddCheckpoints(1);
    FixtureKart kart = AddKart("Rival", false);
    tw::LogCapture log;
    for (int i = 0; i < 4; ++i) checkpoints[0]->OnTriggerEnter(*kart.collider);
    EXPECT_EQ(kart.stats->lapsCovered, 4);
    EXPECT_EQ(kart.counter->triggeredCheckPoint, 0);
    EXPECT_FALSE(kart.stats->statusRaceCompleted);
}

TEST_F(TrackingTest, OnlyKartTagsCountAndChildCollidersFindTheirKart) {
    auto checkpoints = AddCheckpoints(3);
    FixtureKart kart = AddKart("Rival", false);
    tw::GameObject* bumper = scene->CreateObject("Bumper", kart.root);
    auto* bumperCollider = bumper->AddComponent<tw::BoxCollider>();

    // The tag is read from the object that carries the collider: the parent kart is tagged "Cars",
    // yet its untagged child does not count.
    bumper->tag = "Untagged";
    checkpoints[0]->OnTriggerEnter(*bumperCollider);
    EXPECT_EQ(kart.counter->triggeredCheckPoint, 0);

    bumper->tag = "Cars";
    // With the tag in place, the kart's counter is found from the child, though the child has no
    // counter of its own.
    checkpoints[0]->OnTriggerEnter(*bumperCollider);
    EXPECT_EQ(kart.counter->triggeredCheckPoint, 1);
}

// The volumes reach from z = 19 to 21 and from 39 to 41, and the kart is 2 long. The stops at 20
// and 40 are inside them, those at 30 and 50 well clear, so two entries make one lap.
TEST_F(TrackingTest, DrivingThroughTheVolumesCountsThroughThePhysicsContacts) {
    gm->levelLaps = 2;
    AddCheckpoints(2);
    FixtureKart kart = AddKart("Rival", false, glm::vec3(0.0f, 0.0f, 5.0f));
    tw::HeadlessRunner runner;
    // One frame at z = 5, outside both volumes, comes before the first move.
    runner.StepFrame();
    for (float z : {20.0f, 30.0f, 40.0f, 50.0f}) {
        kart.root->transform.SetPosition(glm::vec3(0.0f, 0.0f, z));
        runner.StepFrames(3);
    }
    EXPECT_EQ(kart.stats->lapsCovered, 1);
    EXPECT_EQ(kart.counter->triggeredCheckPoint, 0);
}

// The label shows the zero-based place plus one, 4 as "5", on the rival. The player's label stays
// empty.
TEST_F(TrackingTest, ComputerKartsRefreshTheirFloatingLabelOnTriggerEntry) {
    auto checkpoints = AddCheckpoints(2);
    FixtureKart rival = AddKart("Rival", false);
    FixtureKart player = AddKart("Player", true);
    for (FixtureKart* k : {&rival, &player}) {
        auto* label = scene->CreateObject("PositionLabel", k->root)->AddComponent<tw::TextMesh>();
        k->stats->CarPosition = label->HandleAs<tw::TextMesh>();
        k->stats->carCurrentPos = 4;
    }
    tw::Collider& volume = *checkpoints[0]->GetComponent<tw::BoxCollider>();
    rival.counter->OnTriggerEnter(volume);
    player.counter->OnTriggerEnter(volume);
    EXPECT_EQ(rival.stats->CarPosition->text, "5");
    EXPECT_EQ(player.stats->CarPosition->text, "");
}

}  // namespace
