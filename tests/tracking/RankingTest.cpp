/*
 * Checks how karts are placed, by laps, checkpoint counter and distance in a race and by health in
 * a battle, and how a row of the race display shows the result. A typical test puts karts straight
 * into a state, runs one ranking pass by hand, then reads the places in the karts' stats or the
 * order of the controller's car list. Places count from zero and are shared on a tie. The sort can
 * also be driven alone, from places or health set by hand. The last two tests cover the names and
 * flags that computer drivers draw.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/tracking/TrackingFixture.h"
#include "tracking/RankItemGameplay.h"

namespace {

class Ranking : public TrackingTest {
  protected:
    // Three checkpoints at z = 20, 40, 60.
    void SetUp() override {
        // This override replaces the base fixture's SetUp, so that one has to be called by name,
        // and before anything is added to the world it prepares.
        TrackingTest::SetUp();
        AddCheckpoints(3);
    }
    // Sets the checkpoint counter directly, so no kart has to drive through a trigger. The counter
    // is the zero-based index of the checkpoint the distance is measured to: with counter 1 that
    // is the one at z = 40.
    FixtureKart At(const std::string& name, int counter, glm::vec3 position) {
        FixtureKart k = AddKart(name, false, position);
        k.counter->triggeredCheckPoint = counter;
        return k;
    }
    // Reads the names in the list's present order, which shows what a sort did to the list itself,
    // as opposed to the places stored in the stats.
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (auto& h : *gm->allCars) names.push_back(h->stats()->carName);
        return names;
    }
    // Runs a single pass without stepping the engine. The state is forced to GamePlay first
    // because places are not updated in GamePause, as PositionsFreezeOutOfPlay checks.
    void RankOnce(CarPositionManager* ranking) {
        gm->gameState = GameState::GamePlay;
        ranking->LateUpdate();
    }
};

// A and B mirror each other about x = 0, so both are equally far from the checkpoint at z = 40 and
// neither is ahead. C has two karts ahead of it and gets 2, not 1.
TEST_F(Ranking, EqualCountersAtEqualDistancesShareAPlace) {
    FixtureKart a = At("A", 1, {-3, 0, 30});
    FixtureKart b = At("B", 1, {3, 0, 30});
    FixtureKart c = At("C", 0, {0, 0, 10});
    RankOnce(AddRanking());
    EXPECT_EQ(a.stats->carCurrentPos, 0);
    EXPECT_EQ(b.stats->carCurrentPos, 0);
    EXPECT_EQ(c.stats->carCurrentPos, 2);  // the next place is skipped
}

// Both karts measure to z = 40: Behind is 18 away and Ahead is 5 away. Ahead is added second, so
// finding it at index 0 of the list afterwards proves that the pass moves entries as well as
// writing places.
TEST_F(Ranking, CloserToTheNextCheckpointIsAhead) {
    FixtureKart behind = At("Behind", 1, {0, 0, 22});
    FixtureKart ahead = At("Ahead", 1, {0, 0, 35});
    CarPositionManager* ranking = AddRanking();
    RankOnce(ranking);
    EXPECT_EQ(ahead.stats->carCurrentPos, 0);
    EXPECT_EQ(behind.stats->carCurrentPos, 1);
    EXPECT_EQ(ranking->GetVehicleRank(0), ahead.stats);
    EXPECT_EQ((*gm->allCars)[0].get(), ahead.counter);  // the controller's own list is reordered
}

// Laps completed first, then the checkpoint counter of the current lap, then nearness to the
// next checkpoint (checkpoints at z = 20, 40, 60; the last is the lap line).
struct RankCase {
    // Printed with each failed check, since the generated test names carry only a number.
    const char* what;
    struct Kart {
        const char* name;
        // Goes into lapsCovered and outweighs the two fields below: a kart with laps 1 and counter
        // 0 leads one with laps 0 and counter 2.
        int laps;
        int counter;
        // The karts stand at x = 0 and y = 0, so the distance to a checkpoint is just the
        // difference in z.
        float z;
    };
    std::vector<Kart> karts;
    // Also sets how many places are checked, so it has to name each kart of the case, spelled as
    // in the list above.
    std::vector<const char*> order;  // first place first
};
// Inherits the three checkpoints and helpers from Ranking, and the fixture is built afresh for
// each case, so no kart carries over to the next.
class RankingCases : public Ranking, public ::testing::WithParamInterface<RankCase> {};

// Each place is checked from both sides: the kart found at that rank must have the expected name,
// and its own stored place must agree with the rank it was found at.
TEST_P(RankingCases, LapsThenCheckpointThenDistance) {
    const RankCase& c = GetParam();
    std::vector<FixtureKart> karts;
    for (const auto& k : c.karts) {
        karts.push_back(At(k.name, k.counter, {0, 0, k.z}));
        karts.back().stats->lapsCovered = k.laps;
    }
    CarPositionManager* ranking = AddRanking();
    RankOnce(ranking);
    for (size_t place = 0; place < c.order.size(); ++place) {
        CarStats* stats = ranking->GetVehicleRank(static_cast<int>(place));
        // Fatal, because the checks below read through the pointer.
        ASSERT_NE(stats, nullptr) << c.what;
        EXPECT_EQ(stats->carName, c.order[place]) << c.what << ", place " << place + 1;
        EXPECT_EQ(stats->carCurrentPos, static_cast<int>(place)) << c.what << ", " << stats->carName;
    }
}

// Karts are listed out of finishing order, so a pass that left the list alone would fail. In the
// fourth case Far, Near and Mid are 18, 2 and 10 from z = 40, which gives Near, Mid, Far. In the
// last, Counter1 is only 0.1 from its checkpoint and Counter2 is 19 from its own, yet Counter2
// leads. The names are built from the index because test names may not contain the spaces found in
// the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankingCases,
    ::testing::Values(RankCase{"leader just across the lap line",
                               {{"Rival", 0, 2, 58}, {"Leader", 1, 0, 61}, {"Back", 0, 1, 30}},
                               {"Leader", "Rival", "Back"}},
                      RankCase{"a lapped kart ahead on the road stays behind",
                               {{"Lapped", 0, 2, 55}, {"Lapper", 1, 1, 25}},
                               {"Lapper", "Lapped"}},
                      RankCase{"two laps down behind one lap down",
                               {{"TwoDown", 0, 2, 59}, {"OneDown", 1, 0, 5}, {"Leader", 2, 0, 2}},
                               {"Leader", "OneDown", "TwoDown"}},
                      RankCase{"same lap and counter: nearer the next checkpoint leads",
                               {{"Far", 1, 1, 22}, {"Near", 1, 1, 38}, {"Mid", 1, 1, 30}},
                               {"Near", "Mid", "Far"}},
                      RankCase{"same lap: the higher counter leads whatever the distance",
                               {{"Counter1", 2, 1, 39.9f}, {"Counter2", 2, 2, 41}},
                               {"Counter2", "Counter1"}}),
    [](const ::testing::TestParamInfo<RankCase>& info) { return "Case" + std::to_string(info.index); });

// The leader's counter is back at 0 while Rival has 2 and Last has 1, so judging by counters alone
// would knock out the leader. Its covered lap must keep it first, leaving Last at place 2.
TEST_F(Ranking, KnockoutTakesTheTrueLastWhenTheLeaderHasJustCrossedTheLine) {
    FixtureKart leader = At("Leader", 0, {0, 0, 61});
    leader.stats->lapsCovered = 1;
    At("Rival", 2, {0, 0, 59});
    FixtureKart last = At("Last", 1, {0, 0, 30});
    CarPositionManager* ranking = AddRanking();
    gm->rankingManager = ranking->HandleAs<CarPositionManager>();
    gm->totalVehicles = 3;
    RankOnce(ranking);
    gm->SetUIForPositions();  // sorts the list as the race display does every frame
    // Comes after the ranking pass and the sort, so that the knockout works on up-to-date places
    // and a sorted list.
    gm->EliminateLastPlayer();
    EXPECT_FALSE(last.root->activeSelf());
    EXPECT_TRUE(leader.root->activeSelf());
    EXPECT_EQ(gm->allCars->size(), 2u);
}

// The finished kart's place is set by hand and must come through the pass untouched. Its counter 3
// has no checkpoint to measure to, so it is the completed flag that puts it ahead: Best counts one
// kart in front, Last counts two.
TEST_F(Ranking, FinishedKartKeepsItsPlaceAndCountsAheadOfEveryone) {
    FixtureKart done = At("Done", 3, {0, 0, 80});
    done.stats->statusRaceCompleted = true;
    done.stats->carCurrentPos = 0;
    FixtureKart best = At("Best", 2, {0, 0, 55});
    FixtureKart last = At("Last", 1, {0, 0, 30});
    CarPositionManager* ranking = AddRanking();
    RankOnce(ranking);
    EXPECT_EQ(done.stats->carCurrentPos, 0);
    EXPECT_EQ(best.stats->carCurrentPos, 1);
    EXPECT_EQ(last.stats->carCurrentPos, 2);
    EXPECT_EQ(ranking->GetVehicleRank(0), done.stats);
}

// A crowded field: a place is the count of karts ahead of this one, pair by pair, with finished
// karts ahead of all, shared laps and counters, equal distances, counters with no checkpoint
// to measure to.
TEST_F(Ranking, EveryPlaceInACrowdedFieldCountsTheKartsAheadPairByPair) {
    // Enough karts for full ties to occur: K3 and K33 both have counter 2, z = 22 and one lap, and
    // neither has finished, so neither may count the other as ahead.
    constexpr int kKarts = 41;
    std::vector<FixtureKart> karts;
    for (int i = 0; i < kKarts; ++i) {
        const int counter = i % 5 - 1;  // -1 and 3 have no checkpoint ahead
        // Gives six distances from 10 to 30 in steps of 4, so karts with equal laps and counters
        // may or may not be level.
        const float z = static_cast<float>((i * 7) % 6) * 4.0f + 10.0f;
        // Appended: "K" + std::to_string(i) trips a false -Wrestrict in GCC 12 at -O3.
        std::string name(1, 'K');
        name += std::to_string(i);
        karts.push_back(At(name, counter, {0, 0, z}));
        karts.back().stats->lapsCovered = (i * 3) % 4 == 0 ? 2 : 1;
        // Picks karts 4, 13, 22, 31 and 40 as finished.
        karts.back().stats->statusRaceCompleted = i % 9 == 4;
        // A marker no ranking can produce, as 41 karts only give places 0 to 40. A finished kart
        // must still hold it after the pass, and a racing kart that was skipped would show it.
        karts.back().stats->carCurrentPos = 99;
    }
    CarPositionManager* ranking = AddRanking();
    RankOnce(ranking);
    // Collects the three values that Ahead compares, in the order of their weight: laps, counter,
    // position.
    auto progress = [](const FixtureKart& k) {
        return CarPositionManager::Progress{k.stats->lapsCovered, k.counter->triggeredCheckPoint,
                                            k.root->transform.position()};
    };
    for (const FixtureKart& me : karts) {
        if (me.stats->statusRaceCompleted) {
            EXPECT_EQ(me.stats->carCurrentPos, 99) << me.stats->carName << " finished and keeps its place";
            continue;
        }
        int ahead = 0;
        for (const FixtureKart& other : karts) {
            if (&other == &me) continue;
            const int c = other.counter->triggeredCheckPoint;
            // The checkpoint comes from the other kart's counter. Distance only decides between
            // equal counters, so it is then this kart's checkpoint too. For counters -1 and 3 the
            // range test fails, nothing is indexed and a null pointer is passed instead.
            glm::vec3 next(0.0f);
            const bool measured = c >= 0 && c < static_cast<int>(ranking->positionCheckPoints.size());
            if (measured) next = ranking->positionCheckPoints[c]->transform.position();
            // The whole condition is one bool, so a kart adds at most 1, whether it has finished
            // or is ahead on progress.
            ahead += other.stats->statusRaceCompleted ||
                     CarPositionManager::Ahead(progress(other), progress(me), measured ? &next : nullptr);
        }
        EXPECT_EQ(me.stats->carCurrentPos, ahead) << me.stats->carName;
    }
}

TEST_F(Ranking, NoCheckpointsMeansEveryKartIsFirst) {
    // Cleared before the ranking is created. With nothing to measure to, the gap of 50 between the
    // karts cannot separate them, and they tie at 0.
    gm->positionCheckPoints.clear();
    FixtureKart a = At("A", 0, {0, 0, 0});
    FixtureKart b = At("B", 0, {0, 0, 50});
    RankOnce(AddRanking());
    EXPECT_EQ(a.stats->carCurrentPos, 0);
    EXPECT_EQ(b.stats->carCurrentPos, 0);
}

TEST_F(Ranking, PositionsFreezeOutOfPlay) {
    FixtureKart a = At("A", 2, {0, 0, 50});
    FixtureKart b = At("B", 1, {0, 0, 30});
    CarPositionManager* ranking = AddRanking();
    // LateUpdate is called directly here because RankOnce would put the state back to GamePlay.
    // The later RankOnce moves B to 1, which shows that the pause alone held the places.
    gm->gameState = GameState::GamePause;
    ranking->LateUpdate();
    EXPECT_EQ(a.stats->carCurrentPos, 0);
    EXPECT_EQ(b.stats->carCurrentPos, 0);
    RankOnce(ranking);
    EXPECT_EQ(b.stats->carCurrentPos, 1);
}

TEST_F(Ranking, SortLeavesASortedListAsItIsButIsNotStable) {
    At("A", 0, {});
    At("B", 0, {});
    At("C", 0, {});
    At("D", 0, {});
    const int places[] = {2, 0, 2, 0};
    // Places are written by hand and no ranking pass runs, so the sort has only these to go by.
    // The expected order comes about so: A changes with B, giving B A C D, then A changes with D,
    // giving B D C A. A stable sort would end in B D A C.
    for (int i = 0; i < 4; ++i) (*gm->allCars)[i]->stats()->carCurrentPos = places[i];
    CarPositionManager* ranking = AddRanking();
    ranking->SortPlayersData();
    const auto once = Order();
    ranking->SortPlayersData();
    EXPECT_EQ(Order(), once);
    // An exchange sort, not a stable merge: equal keys are never swapped with each other, but
    // an exchange with a third entry may carry one past its twin.
    EXPECT_EQ(once, (std::vector<std::string>{"B", "D", "C", "A"}));
}

// In mode 2 the sort goes by health, highest first, though no ranking pass has run. The row
// likewise shows the last argument, the health, instead of the place: Weak is passed place 2 and
// health 40 and reads "40", while health 0 turns into a red "E".
TEST_F(Ranking, BattleRanksByHealthAndShowsKnockedOutKartsAsE) {
    MainmenuHandler::Publish(2);
    FixtureKart weak = At("Weak", 0, {});
    FixtureKart strong = At("Strong", 0, {});
    FixtureKart out = At("Out", 0, {});
    weak.stats->carHealth = 40;
    strong.stats->carHealth = 100;
    out.stats->carHealth = 0;
    CarPositionManager* ranking = AddRanking();
    ranking->SortPlayersData();
    EXPECT_EQ(Order(), (std::vector<std::string>{"Strong", "Weak", "Out"}));

    auto* row = scene->CreateObject("Row")->AddComponent<RankItemGameplay>();
    auto* pos = scene->CreateObject("Pos")->AddComponent<tw::Text>();
    row->posNumber = pos->HandleAs<tw::Text>();
    const glm::vec4 white(1.0f);
    row->SetItem("Out", 3, white, nullptr, 0);
    EXPECT_EQ(pos->text, "E");
    EXPECT_EQ(pos->color, glm::vec4(1, 0, 0, 1));
    row->SetItem("Weak", 2, white, nullptr, 40);
    EXPECT_EQ(pos->text, "40");
    EXPECT_EQ(pos->color, white);
}

TEST_F(Ranking, RowShowsNamePlaceColourAndTheKartsCurrentFlag) {
    auto* row = scene->CreateObject("Row")->AddComponent<RankItemGameplay>();
    auto* name = scene->CreateObject("Name")->AddComponent<tw::Text>();
    auto* pos = scene->CreateObject("Pos")->AddComponent<tw::Text>();
    auto* flag = scene->CreateObject("Flag")->AddComponent<tw::Image>();
    auto* mark = scene->CreateObject("Out");
    // Starts hidden, so that SetEliminated is what makes it visible.
    mark->SetActive(false);
    row->driverName = name->HandleAs<tw::Text>();
    row->posNumber = pos->HandleAs<tw::Text>();
    row->Flag = flag->HandleAs<tw::Image>();
    row->eliminatorImg = mark->handle();
    auto* kartFlag = scene->CreateObject("KartFlag")->AddComponent<tw::Image>();
    kartFlag->sprite = "flag_3";

    // The number shown must be the place, 2, and not the health, 110.
    row->SetItem("You", 2, glm::vec4(0, 1, 0, 1), kartFlag, 110);
    EXPECT_EQ(name->text, "You");
    EXPECT_EQ(name->color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(pos->text, "2");
    EXPECT_EQ(flag->sprite, "flag_3");
    row->SetEliminated();
    EXPECT_TRUE(mark->activeSelf());
}

// Uses the plain TrackingTest fixture, as no checkpoints are needed. The draws are random, so the
// test checks only that each name is in the pool and each flag number is below 14, with 30 flags
// on offer to make a wider draw show up.
TEST_F(TrackingTest, ComputerDriversDrawANameAndOneOfTheFirstFourteenFlags) {
    MainmenuHandler& menu = MainmenuHandler::Publish(1);
    menu.FlagsSPrites.clear();  // a list of this test's own, longer than fourteen
    for (int i = 0; i < 30; ++i) menu.FlagsSPrites.push_back("flag_" + std::to_string(i));
    std::vector<CarStats*> rivals;
    for (int i = 0; i < 12; ++i) {
        tw::WakeBatch batch(*scene);
        tw::GameObject* kart = scene->CreateObject("Rival" + std::to_string(i));
        auto* stats = kart->AddComponent<CarStats>();
        stats->FlagPlayer = kart->AddComponent<tw::Image>()->HandleAs<tw::Image>();
        stats->nameText =
            scene->CreateObject("Label", kart)->AddComponent<tw::TextMesh>()->HandleAs<tw::TextMesh>();
        rivals.push_back(stats);
    }
    tw::WakeBatch batch(*scene);
    tw::GameObject* you = scene->CreateObject("PlayerKart");
    auto* player = you->AddComponent<CarStats>();
    // The player's name and flag are set beforehand, and both must survive the frame in which the
    // rivals get theirs.
    player->carName = "You";
    player->FlagPlayer = you->AddComponent<tw::Image>()->HandleAs<tw::Image>();
    player->FlagPlayer->sprite = "chosen";
    tw::HeadlessRunner().StepFrame();

    const auto& pool = CarStats::DefaultRandomNames();
    for (CarStats* s : rivals) {
        EXPECT_NE(std::find(pool.begin(), pool.end(), s->carName), pool.end());
        EXPECT_EQ(s->nameText->text, s->carName);
        // Skips the five characters of "flag_", so "flag_13" gives 13.
        const int flag = std::stoi(s->FlagPlayer->sprite.substr(5));
        EXPECT_LT(flag, 14);
    }
    EXPECT_EQ(player->carName, "You");
    EXPECT_EQ(player->FlagPlayer->sprite, "chosen");
}

TEST(NamePool, HoldsNinetyFourNamesWithTheKnownRepeats) {
    const auto& pool = CarStats::DefaultRandomNames();
    // Fatal, because the checks below index into the pool and would be out of range in a shorter
    // one.
    ASSERT_EQ(pool.size(), 94u);
    EXPECT_EQ(pool.front(), "Ace");
    EXPECT_EQ(pool[23], "Astra");
    EXPECT_EQ(pool.back(), "Orion");
    for (const char* twice : {"Bolt", "Cyclone", "Dawn", "Nebula", "Orion"})
        EXPECT_EQ(std::count(pool.begin(), pool.end(), twice), 2) << twice;
}

}  // namespace
