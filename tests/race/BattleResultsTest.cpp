// The battle's result panel: every kart has a row saying how it ended the battle (the winner, the
// karts still in, and the knocked-out karts with the order they went out in), in the order the
// battle left them, whether the player won or was knocked out.
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "race/RankPropertiesWinPannel.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/CarStats.h"
#include "tracking/CollisionDetection.h"
#include "tracking/PlayerCollisionDetection.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"

namespace {

// Loads a battle with the player and five computer karts, lets it run past the start, then
// switches the computer drivers off. Tests knock karts out by calling the damage triggers directly
// and read the result panel back as rows of text.
class BattleResults : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRaceProcess();
        // Level and mode are set before the scene loads, so that the race is built from them.
        MainmenuHandler::levelSelected = 30;
        MainmenuHandler::Mode = 2;
        MainmenuHandler::Publish(2);
        RegisterGamePlayScene(FixtureContent(SquareTrack(4, 6)));
        tw::SceneManager::LoadSceneNow("GamePlay");
        gm = GameManager::Live();
        runner.StepSeconds(7.5);  // past the hand-over
        // The computer karts stand still, so only the hits below decide the battle.
        for (auto& kart : gm->AIKarts) kart->GetComponent<tw::AIDriver>()->SetEnabled(false);
    }
    void TearDown() override { tw::Engine::Reset(); }

    static tw::Collider& BodyOf(tw::GameObject* kart) { return *kart->GetComponent<tw::Collider>(); }
    tw::GameObject* Player() const { return &gm->currentKart->gameObject(); }
    // The player's kart rams a computer kart until it is knocked out, then a second passes.
    void KnockOut(int computerKart) {
        tw::GameObject* kart = gm->AIKarts[static_cast<size_t>(computerKart)].get();
        auto* damage = kart->GetComponentInChildren<CollisionDetection>(true);
        // Stops as soon as the kart has no health left; the limit of 20 hits keeps a kart that
        // takes no damage from looping for ever.
        for (int hit = 0; hit < 20 && kart->GetComponent<CarStats>()->carHealth > 0; ++hit)
            damage->OnTriggerEnter(BodyOf(Player()));
        runner.StepSeconds(1.0);
    }
    std::string NameOf(int computerKart) const {
        return gm->AIKarts[static_cast<size_t>(computerKart)]->GetComponent<CarStats>()->carName;
    }

    struct Row {
        std::string pos, name, state;
    };
    // Reads the panel's rows in child order, which is the order the tests compare. Children
    // without the row component are skipped, and reading a row also checks that its state is
    // showing and its kart has a name.
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (tw::GameObject* o : gm->winPannelRankingList->children())
            if (auto* r = o->GetComponent<RankPropertiesWinPannel>()) {
                EXPECT_TRUE(r->stateText->gameObject().activeInHierarchy()) << "the battle shows its result";
                EXPECT_NE(r->kartName->text, "-") << r->playerName->text;
                rows.push_back({r->posText->text, r->playerName->text, r->stateText->text});
            }
        return rows;
    }
    void ExpectRows(const std::vector<Row>& want) const {
        const std::vector<Row> rows = Rows();
        // A different count ends this helper before the loop can index past the shorter list. It
        // returns from the helper alone, so the calling test goes on.
        ASSERT_EQ(rows.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(rows[i].pos, want[i].pos) << "row " << i;
            EXPECT_EQ(rows[i].name, want[i].name) << "row " << i;
            EXPECT_EQ(rows[i].state, want[i].state) << "row " << i;
        }
    }
    GameManager* gm = nullptr;
    tw::HeadlessRunner runner;
};

TEST_F(BattleResults, AWonBattleListsTheWinnerTheKartStillInAndTheKnockedOutInTheOrderTheyWent) {
    ASSERT_EQ(gm->AIKarts.size(), 5u);
    // Kart 2 goes first and so ends in row 6 as "OUT 1st"; kart 1 goes last and takes row 3 as
    // "OUT 4th". Kart 3 is left standing behind the player, in row 2.
    for (int kart : {2, 0, 4, 1}) KnockOut(kart);  // four out of five decide the battle
    ASSERT_TRUE(runner.StepUntil([&] { return gm->winPannel->activeInHierarchy(); }, 60 * 10));
    runner.StepFrame();
    EXPECT_EQ(gm->winPannel->FindChild("Title")->GetComponent<tw::Text>()->text, "BATTLE WON");
    EXPECT_EQ(gm->posPannelInWin->text, "1");
    ExpectRows({{"1", CarStats::kPlayerName, "WINNER"},
                {"2", NameOf(3), "STILL IN"},
                {"3", NameOf(1), "OUT 4th"},
                {"4", NameOf(4), "OUT 3rd"},
                {"5", NameOf(0), "OUT 2nd"},
                {"6", NameOf(2), "OUT 1st"}});
}

TEST_F(BattleResults, AKnockedOutPlayerIsListedBehindTheKartsStillInAndAheadOfThoseOutBefore) {
    KnockOut(3);
    auto* damage = Player()->GetComponentInChildren<PlayerCollisionDetection>(true);
    tw::GameObject* rammer = gm->AIKarts[0].get();
    // The loop ends once the player's health is 15 or less, not at zero as in KnockOut; the wait
    // below then expects the battle to be over.
    for (int hit = 0; hit < 30 && Player()->GetComponent<CarStats>()->carHealth > 15; ++hit)
        damage->OnTriggerEnter(BodyOf(rammer));
    ASSERT_TRUE(runner.StepUntil([&] { return gm->winPannel->activeInHierarchy(); }, 60 * 10));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    // Six karts less kart 3 and the player leave four still in. Their order among themselves is
    // left open; what matters is that the player is not one of them.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].state, "STILL IN") << rows[i].name;
        EXPECT_NE(rows[i].name, CarStats::kPlayerName);
    }
    runner.StepFrame();
    EXPECT_EQ(gm->winPannel->FindChild("Title")->GetComponent<tw::Text>()->text, "BATTLE LOST");
    // Four karts still in stand ahead of the player and the one knocked out earlier stands behind,
    // which makes fifth of six.
    EXPECT_EQ(gm->posPannelInWin->text, "5");
    EXPECT_EQ(rows[4].pos, "5");
    EXPECT_EQ(rows[4].name, CarStats::kPlayerName);
    EXPECT_EQ(rows[4].state, "OUT 2nd");
    EXPECT_EQ(rows[5].name, NameOf(3));
    EXPECT_EQ(rows[5].state, "OUT 1st");
}

// An `out` of 0 means the kart was not knocked out, and then `winner` picks the text. From 1 up it
// is the place in the knock-out order: 11 takes "th" although it ends in 1, while 22 takes "nd".
TEST(BattleState, SaysWhoWonWhoIsStillInAndWhenTheOthersWentOut) {
    struct Case {
        bool winner;
        int out;
        const char* text;
    };
    for (const Case& c : {Case{true, 0, "WINNER"}, Case{false, 0, "STILL IN"}, Case{false, 1, "OUT 1st"},
                          Case{false, 2, "OUT 2nd"}, Case{false, 3, "OUT 3rd"}, Case{false, 4, "OUT 4th"},
                          Case{false, 11, "OUT 11th"}, Case{false, 22, "OUT 22nd"}})
        EXPECT_EQ(RankPropertiesWinPannel::BattleState(c.winner, c.out), c.text) << c.out;
}

}  // namespace
