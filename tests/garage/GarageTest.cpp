// The garage as a player uses it: which kart is on show and with which controls, what the arrows
// do at the ends of the list, buying with coins, unlocking by video, and choosing the kart that
// the race then drives.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/Time.h"
#include "frontend/GarageKartShow.h"
#include "frontend/ProfilePictures.h"
#include "race/GameManager.h"
#include "tests/garage/GarageFixture.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/RankItemGameplay.h"
#include "vehicle/CarController.h"

namespace {

using garage_test::GarageTest;
using garage_test::PricedKarts;
using garage_test::ShippedKarts;
using tw::PlayerPrefs;

// Drives the garage through its own button handlers in a loaded scene and checks the controls on
// show, the stored player data and the analytics events sent. Tests that need starting data store
// it before Open(), which builds the screen from a kart list and enters the selection; later
// button calls act on the kart at kartSelectionCounter, and purchases and rewards end up in the
// store. Races loaded afterwards take the chosen kart from that same store. A last test, with its
// own fixture, checks how the player's name, flag and picture reach the race screen.
int Events(const std::string& name) {
    const auto& sent = AnalyticsEvents::Sent();
    return static_cast<int>(std::count(sent.begin(), sent.end(), name));
}

// Nothing is stored first, so the defaults decide: kart 0 is chosen and owned. Its price label is
// set even though the buy button is hidden.
TEST_F(GarageTest, FreshInstallOpensOnKartZeroOwnedWithItsNameAndPrice) {
    GarageController& g = Open(ShippedKarts());
    EXPECT_EQ(g.kartSelectionCounter, 0);
    EXPECT_EQ(ActiveKart(), 0);
    EXPECT_TRUE(OwnedControls());
    EXPECT_FALSE(g.prevButton->interactable);
    EXPECT_TRUE(g.nextButton->interactable);
    // Set on entry as on every step, so it never shows an earlier visit's kart.
    EXPECT_EQ(g.kartNameText->text, "Rattler");
    EXPECT_EQ(g.buyButtonPriceText->text, "0");
}

TEST_F(GarageTest, EntryChecksTheStoredKartAgainstTheListAndOwnership) {
    struct Case {
        const char* name;
        int stored;
        const char* owned;
        int karts;
        int shown;
        bool errorLine;
        bool prev, next;
    } cases[] = {
        {"owned kart in the middle", 3, "0,3,", 8, 3, false, true, true},
        {"last kart", 7, "0,7,", 8, 7, false, true, false},
        {"past the end of the list", 99, "0,", 8, 0, true, false, true},
        {"negative", -4, "0,", 8, 0, true, false, true},
        {"in the list but not owned", 5, "0,", 8, 0, true, false, true},
        {"a single kart", 0, "0,", 1, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one fixture, so each starts from a reset; the choice and the owned list must
        // be stored before Open() reads them.
        ResetGameProcess();
        PlayerData::SetKartSelected(c.stored);
        PlayerData::SetKartUnlocked(c.owned);
        tw::LogCapture log;
        GarageController& g = Open(PricedKarts(c.karts));
        EXPECT_EQ(g.kartSelectionCounter, c.shown);
        EXPECT_EQ(ActiveKart(), c.shown);
        EXPECT_TRUE(OwnedControls());
        EXPECT_EQ(g.prevButton->interactable, c.prev);
        EXPECT_EQ(g.nextButton->interactable, c.next);
        // Either message will do, but a bad entry must log exactly one line and a good one none.
        EXPECT_EQ(log.Count("KartSelected") + log.Count("is not owned"), c.errorLine ? 1 : 0);
        EXPECT_EQ(PlayerData::KartSelected(), c.stored) << "entry never rewrites the choice";
    }
}

TEST_F(GarageTest, ArrowsStepThroughEveryKartAndDoNothingPastEitherEnd) {
    GarageController& g = Open(PricedKarts());
    const std::vector<std::string> prices = {"0", "1000", "2000", "2500", "4000", "6000", "9000", "13000"};
    for (int i = 1; i < 8; ++i) {
        g.NextKartButton();
        EXPECT_EQ(g.buyButtonPriceText->text, prices[static_cast<size_t>(i)]);
        EXPECT_EQ(g.kartNameText->text, "Kart " + std::to_string(i));
        EXPECT_TRUE(LockedControls());
    }
    EXPECT_FALSE(g.nextButton->interactable);
    // Two fingers or a held key reach the handler whatever the arrow looks like.
    for (int i = 0; i < 5; ++i) g.NextKartButton();
    EXPECT_EQ(g.kartSelectionCounter, 7);
    EXPECT_EQ(ActiveKart(), 7);
    // Seven presses reach kart 0 from kart 7; the other five must do nothing, with no wrap to the
    // end.
    for (int i = 0; i < 12; ++i) g.PreviousKartButton();
    EXPECT_EQ(g.kartSelectionCounter, 0);
    EXPECT_EQ(ActiveKart(), 0);
    EXPECT_EQ(g.buyButtonPriceText->text, "0");
    EXPECT_FALSE(g.prevButton->interactable);
    EXPECT_TRUE(OwnedControls());
}

TEST_F(GarageTest, TheKartOnShowSlidesOntoTheDisplayPointAndTurns) {
    GarageController& g = Open(PricedKarts());
    g.NextKartButton();
    tw::GameObject* kart = g.allVehicles[1].get();
    const glm::vec3 point = g.vehicleGarragePosition->transform.position();
    auto* show = kart->GetComponent<GarageKartShow>();
    ASSERT_TRUE(show->sliding());
    runner.StepFrame();
    const float early = glm::length(kart->transform.position() - point);
    EXPECT_GT(early, 0.5f) << "it starts off to the side";
    // Read after the first frame and compared a second later, to show that the kart turns.
    const float yaw = kart->transform.yawDegrees();
    runner.StepSeconds(1.0);
    EXPECT_FALSE(show->sliding());
    EXPECT_LT(glm::length(kart->transform.position() - point), 1e-4f);
    EXPECT_NE(kart->transform.yawDegrees(), yaw);
}

TEST_F(GarageTest, BuyingForTheExactPriceIsOneStoredChangeAndOneEvent) {
    // Exactly kart 3's price in PricedKarts(), so the check for enough coins must accept equality.
    PlayerData::SetTotalScore(2500);
    GarageController& g = Open(PricedKarts());
    for (int i = 0; i < 3; ++i) g.NextKartButton();
    ASSERT_EQ(g.buyButtonPriceText->text, "2500");
    g.BuyButton();
    EXPECT_EQ(PlayerData::TotalScore(), 0);
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,3,");
    // The counter leaves out kart 0, which is owned from the start: "0,3," counts as 1.
    EXPECT_EQ(PlayerPrefs::GetInt("KartsUnlocked", 0), 1);
    EXPECT_EQ(Events("Kart Unlocked3"), 1);
    EXPECT_TRUE(OwnedControls());

    // A second press (or a second finger on the same press) finds the kart owned.
    PlayerData::SetTotalScore(5000);
    // 5,000 coins would pay for two more purchases, so only the ownership check can stop these.
    g.BuyButton();
    g.BuyButton();
    EXPECT_EQ(PlayerData::TotalScore(), 5000);
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,3,");
    EXPECT_EQ(PlayerPrefs::GetInt("KartsUnlocked", 0), 1);
    EXPECT_EQ(Events("Kart Unlocked3"), 1);
}

TEST_F(GarageTest, TooFewCoinsShowsTheNoticeForTwoSecondsAndChangesNothing) {
    // One coin short of the 2,500 that kart 3 costs.
    PlayerData::SetTotalScore(2499);
    GarageController& g = Open(PricedKarts());
    for (int i = 0; i < 3; ++i) g.NextKartButton();
    g.BuyButton();
    EXPECT_TRUE(Shown(g.nocoinss));
    runner.StepSeconds(1.9);
    EXPECT_TRUE(Shown(g.nocoinss));
    runner.StepSeconds(0.2);
    EXPECT_FALSE(Shown(g.nocoinss));
    EXPECT_EQ(PlayerData::TotalScore(), 2499);
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,");
    EXPECT_FALSE(PlayerPrefs::HasKey("KartsUnlocked"));
    EXPECT_TRUE(AnalyticsEvents::Sent().empty());
    EXPECT_TRUE(LockedControls());
}

// The purchase runs in a child process that is killed after the first of its writes and before
// the store commits them; the parent then opens the same store, as the next start would.
TEST_F(GarageTest, AKillInTheMiddleOfAPurchaseLeavesTheStoreAsBefore) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("garage-kill-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // A store on disk, because its contents have to outlive the killed child.
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    PlayerData::SetTotalScore(2500);
    // Closed before the fork, so the child opens the store for itself instead of inheriting the
    // parent's open one.
    PlayerPrefs::Close();

    // A purchase changes three values: coins, owned list and counter. Each round stops after one
    // write more, and the last stops with all three written but not committed.
    for (int killAfter = 1; killAfter <= 3; ++killAfter) {
        SCOPED_TRACE("killed after write " + std::to_string(killAfter));
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            PlayerPrefs::Open(dir.string());
            GarageController& g = Open(PricedKarts());
            for (int i = 0; i < 3; ++i) g.NextKartButton();
            int writes = 0;
            // SIGKILL can't be caught, so no destructor or exit handler gets to finish or undo the
            // batch.
            PlayerPrefs::SetBatchWriteHook([&](const std::string&) {
                if (++writes == killAfter) ::raise(SIGKILL);
            });
            // The child must not return from the test, or it would go on to run the rest of the
            // test program beside the parent; hence the _exit after this call.
            g.BuyButton();
            ::_exit(0);  // the hook never fired: the test below fails on the status
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the child died in the hook; a normal exit means fewer writes than killAfter.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        EXPECT_EQ(PlayerData::TotalScore(), 2500);
        EXPECT_EQ(PlayerData::KartUnlocked(), "0,");
        EXPECT_FALSE(PlayerPrefs::HasKey("KartsUnlocked"));
        PlayerPrefs::Close();
    }

    // The next start buys it whole.
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    GarageController& g = Open(PricedKarts());
    for (int i = 0; i < 3; ++i) g.NextKartButton();
    g.BuyButton();
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerData::TotalScore(), 0);
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,3,");
    EXPECT_EQ(PlayerPrefs::GetInt("KartsUnlocked", 0), 1);
    PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
}

TEST_F(GarageTest, TheVideoUnlockGrantsTheKartOnShowWhenAskedAndOnlyOnce) {
    PlayerData::SetTotalScore(100000);
    GarageController& g = Open(PricedKarts());
    for (int i = 0; i < 4; ++i) g.NextKartButton();

    // Today's ad controller has no video ready: the request goes out, nothing is granted.
    tw::LogCapture log;
    g.UnlockKartReWardedVideoButton();
    EXPECT_EQ(GoogleAdMobController::Instance->Option, 4);
    EXPECT_TRUE(log.Contains("not ready"));
    // The request notes the kart on show at this moment, and the reward goes by that note.
    EXPECT_EQ(g.pendingRewardKart(), 4);
    EXPECT_TRUE(LockedControls());
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,");

    // The reward comes while the player looks at another kart: it is kart 4's.
    g.NextKartButton();
    g.UnlockKartWithRewardedAd();
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,4,");
    EXPECT_EQ(PlayerPrefs::GetInt("KartsUnlocked", 0), 1);
    EXPECT_TRUE(LockedControls()) << "kart 5 on show is still locked";
    g.PreviousKartButton();
    EXPECT_TRUE(OwnedControls());

    // A second reward for the same show grants nothing.
    g.UnlockKartWithRewardedAd();
    // The first reward used up the note, so this one finds nothing to grant.
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,4,");
    EXPECT_EQ(PlayerPrefs::GetInt("KartsUnlocked", 0), 1);

    // Bought while the video played: the reward does not append it again or count it twice.
    g.NextKartButton();
    // Kart 5 is asked for by video, then bought with coins before the reward arrives.
    g.UnlockKartVideoReward();
    g.BuyButton();
    g.UnlockKartWithRewardedAd();
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,4,5,");
    EXPECT_EQ(PlayerPrefs::GetInt("KartsUnlocked", 0), 2);
    // Only kart 5 was paid for, at 6,000; kart 4 came by video.
    EXPECT_EQ(PlayerData::TotalScore(), 100000 - 6000);
    EXPECT_EQ(Events("Kart Unlocked4"), 0) << "the video path sends no event";
}

TEST_F(GarageTest, TheUnlockCounterNeverExceedsTheKartsOwned) {
    // A counter already too high (hand-edited, or from an older build that counted twice).
    PlayerPrefs::SetInt("KartsUnlocked", 9);
    PlayerData::SetTotalScore(1000);
    GarageController& g = Open(PricedKarts());
    g.NextKartButton();
    g.BuyButton();
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,1,");
    // "0,1," holds one kart besides kart 0, so the counter comes down from 9 to 1; adding one
    // would have made it 10.
    EXPECT_EQ(PlayerPrefs::GetInt("KartsUnlocked", 0), 1);
}

TEST_F(GarageTest, AKartNotOwnedCannotBeChosenToRace) {
    // Kart 1 is missing from the list and kart 2 is in it, so one step forward meets a refusal and
    // two an acceptance.
    PlayerData::SetKartUnlocked("0,2,");
    GarageController& g = Open(PricedKarts());
    int forward = 0;
    g.kartConfirmed.function = [&] { ++forward; };
    g.NextKartButton();
    EXPECT_FALSE(g.ConfirmKart());
    g.SelectKartButton();
    EXPECT_EQ(forward, 0);
    EXPECT_EQ(PlayerData::KartSelected(), 0);
    g.NextKartButton();
    g.SelectKartButton();
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(PlayerData::KartSelected(), 2);
}

TEST_F(GarageTest, TheRaceDrivesTheChosenKartWithItsOwnProperties) {
    const std::vector<KartProperties> karts = ShippedKarts();
    // The coins come from the shipped list itself, so the purchase succeeds whatever price the
    // content gives kart 3.
    PlayerData::SetTotalScore(karts[3].price);
    GarageController& g = Open(karts);
    for (int i = 0; i < 3; ++i) g.NextKartButton();
    g.BuyButton();
    ASSERT_TRUE(g.ConfirmKart());

    // The race learns of the choice from the stored player data, not from the garage.
    GameManager& gm = LoadRace(1, FixtureContent(SquareTrack(4, 6)));
    ASSERT_FALSE(gm.allCars->empty());
    tw::CarController* car = (*gm.allCars)[0]->gameObject().GetComponent<tw::CarController>();
    ASSERT_NE(car, nullptr);
    // Object names count from 1 and list positions from 0, so kart 3 is PlayerKart4.
    EXPECT_EQ(car->gameObject().name, "PlayerKart4");
    EXPECT_FLOAT_EQ(car->topSpeedKmh, karts[3].topSpeedKmh);
    EXPECT_FLOAT_EQ(car->acceleration, karts[3].acceleration);
    EXPECT_FLOAT_EQ(car->grip, karts[3].grip);
    EXPECT_FLOAT_EQ(car->fuelTankCapacity, karts[3].fuelCapacity);
}

TEST_F(GarageTest, TheRaceFallsBackToKartZeroWhenTheStoredKartIsNotOwned) {
    PlayerData::SetKartSelected(6);  // a hand-edited store: kart 6 was never bought
    tw::LogCapture log;
    GameManager& gm = LoadRace(1, FixtureContent(SquareTrack(4, 6)));
    ASSERT_FALSE(gm.allCars->empty());
    EXPECT_EQ((*gm.allCars)[0]->gameObject().name, "PlayerKart1");
    EXPECT_TRUE(log.ContainsError("not owned"));
}

}  // namespace

namespace {

// Loads races without a garage. Stored data and log echo are process-wide, so they are put back
// after each test.
class RaceLabelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRaceProcess();
        tw::Log::SetEchoToStderr(false);
    }
    void TearDown() override {
        ResetGameProcess();
        tw::Log::SetEchoToStderr(true);
    }
    tw::HeadlessRunner runner;
};

// Each case stores a profile, loads a race and reads the labels back. The stored name loses its
// surrounding spaces and line break. Index 2 gives Avatar_3, while 99 and -1 fall back to
// Flag_INDIA and Avatar_1.
TEST_F(RaceLabelsTest, TheProfileShowsInTheRaceCleanedAndWithCheckedIndices) {
    struct Case {
        const char* name;
        const char* stored;
        int flag, avatar;
        std::string shown, flagSprite, avatarSprite;
    } cases[] = {
        {"a chosen name", "  Asha\n", 3, 2, "Asha", "Flag_SOUTHKOREA", "Avatar_3"},
        {"no name, indices out of range", "", 99, -1, "You", "Flag_INDIA", "Avatar_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRaceProcess();
        tw::Log::SetEchoToStderr(false);
        PlayerPrefs::SetString("Username", c.stored);
        PlayerPrefs::SetInt("Flags", c.flag);
        PlayerPrefs::SetInt("SelectedAvatar", c.avatar);
        GameManager& gm = LoadRace(1, FixtureContent(SquareTrack(4, 6)));
        // Filled in by hand before the eight seconds below, during which the race screen comes up.
        MainmenuHandler::instance->FlagsSPrites = ProfilePictures::Flags();
        runner.StepSeconds(8.0);  // the race screen is up once the start lights have gone
        tw::Scene& scene = *tw::SceneManager::ActiveScene();
        tw::GameObject* kart = gm.playerKarts[0].get();
        tw::GameObject* over = kart->FindChild("Username3D");
        ASSERT_NE(over, nullptr) << "the name rides on the player's kart";
        // Without a name the label over the kart says Player, while the position list says You.
        EXPECT_EQ(over->GetComponent<tw::TextMesh>()->text, c.shown == "You" ? "Player" : c.shown);
        // The player's row of the position list.
        bool found = false;
        // The green driver name marks the player's row. Empty slots are skipped, both for the row
        // and for its name.
        for (auto& row : gm.rankItemGameplay)
            if (row && row->driverName && row->driverName->color == glm::vec4(0, 1, 0, 1)) {
                EXPECT_EQ(row->driverName->text, c.shown);
                found = true;
            }
        // Without this, a list with no green row would pass unchecked.
        EXPECT_TRUE(found);
        EXPECT_EQ(scene.Find("PlayerFlag")->GetComponent<tw::Image>()->sprite, c.flagSprite);
        EXPECT_EQ(scene.Find("PlayerAvatar")->GetComponent<tw::Image>()->sprite, c.avatarSprite);
    }
}

}  // namespace
