// The battle's damage and elimination rules, and the damage components' inertness in a single race.
#include <climits>
#include <cmath>
#include <map>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "modes/KartElimination.h"
#include "race/PlayerData.h"
#include "tests/modes/RaceHubWorld.h"
#include "tracking/BlastEffect.h"
#include "tracking/CarPositionManager.h"
#include "tracking/CheckPointChecker.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"

namespace modes_test {
namespace {

// Builds an arena in which most tests hit a damage volume by calling OnTriggerEnter by hand with
// the collider of the kart that bumps. Hub().eliminatedKarts, despite its name, falls by one at
// each knockout: it starts at 6 even with three karts built, and the battle is won when a knockout
// takes it to 2 with the player still in.
class Battle : public RaceHubWorld {
  protected:
    // The player's kart and `rivals` computer karts, each with its damage volume on a child, the
    // finish line, and the result buttons of both race kinds.
    void Arena(int modeNumber, int rivals = 2) {
        // Published before the scene is built, so that the components find the mode from their
        // first callback. In these tests 2 is the battle and 1 the single race.
        MainmenuHandler::Publish(modeNumber);
        Build([&](tw::Scene& s) {
            tw::GameObject* line = s.CreateObject("FinishPoint");
            line->AddComponent<tw::BoxCollider>()->isTrigger = true;
            line->AddComponent<CheckPointChecker>();
            std::map<std::string, tw::GameObject*> ui;
            for (const char* name : {"Restart", "Next", "RestartSettings", "NextMul", "Position", "Laps"}) {
                tw::GameObject* o = ui[name] = s.CreateObject(name);
                // Position and Laps start on and the buttons off, so that setup has something to
                // change: a battle must turn the first two off and NextMul on, a single race must
                // turn on the other three buttons.
                o->SetActive(std::string(name) == "Position" || std::string(name) == "Laps");
            }

            tw::GameObject* player = Kart(s, "PlayerKart", "Player", "You", {0, 0, 0});
            tw::GameObject* volume = DamageVolume(s, player);
            auto* pcd = volume->AddComponent<PlayerCollisionDetection>();
            pcd->thisKart = player->handle();
            tw::GameObject* holder = s.CreateObject("PlayerHealth");
            holder->SetActive(false);
            auto* slider = s.CreateObject("Slider", holder)->AddComponent<tw::Slider>();
            slider->SetValue(1.0f);
            pcd->KartHealth = slider->HandleAs<tw::Slider>();
            pcd->restartButton = ui["Restart"]->handle();
            pcd->nextBUtton = ui["Next"]->handle();
            pcd->restartButtonSettings = ui["RestartSettings"]->handle();
            pcd->nextBUttonMul = ui["NextMul"]->handle();
            pcd->Position = ui["Position"]->handle();
            pcd->Laps = ui["Laps"]->handle();

            for (int i = 1; i <= rivals; ++i) {
                const std::string name = "AIKart" + std::to_string(i);
                tw::GameObject* kart = Kart(s, name, "Cars", name, {10.0f * i, 0, 0});
                kart->AddComponent<tw::AIDriver>();
                tw::GameObject* v = DamageVolume(s, kart);
                auto* cd = v->AddComponent<CollisionDetection>();
                cd->thisKart = kart->handle();
                auto* bar = s.CreateObject(name + "Health")->AddComponent<tw::Image>();
                cd->KartHealth = bar->HandleAs<tw::Image>();
                auto* boom = s.CreateObject(name + "Blast")->AddComponent<BlastEffect>();
                cd->blast = boom->HandleAs<BlastEffect>();
            }
        });
        // The race list, player first, as the controller builds it from the level.
        Hub().allCars->clear();
        // Names without a kart are passed over. Rivals beyond the fifth would be missing from the
        // race list, so a larger Arena needs more names here.
        for (const char* name : {"PlayerKart", "AIKart1", "AIKart2", "AIKart3", "AIKart4", "AIKart5"})
            if (tw::GameObject* kart = Object(name))
                Hub().allCars->push_back(
                    kart->GetComponent<CheckPointTriggered>()->HandleAs<CheckPointTriggered>());
        Hub().totalVehicles = static_cast<int>(Hub().allCars->size());
        auto* ranking =
            tw::SceneManager::ActiveScene()->CreateObject("Ranking")->AddComponent<CarPositionManager>();
        ranking->SetPositioningManagerData(Hub().allCars, {});
        Hub().rankingManager = ranking->HandleAs<CarPositionManager>();
    }
    // Zero based: 0 is first place.
    static int Place(const std::string& kart) {
        return Object(kart)->GetComponent<CarStats>()->carCurrentPos;
    }
    static tw::GameObject* Kart(tw::Scene& s, const std::string& name, const std::string& tag,
                                const std::string& carName, glm::vec3 at) {
        tw::GameObject* kart = AddKartRoot(s, name, tag, carName);
        kart->transform.localPosition = at;
        kart->AddComponent<tw::Rigidbody>();
        kart->AddComponent<tw::BoxCollider>()->size = glm::vec3(1.3f, 0.8f, 2.0f);
        kart->AddComponent<tw::CarController>();
        return kart;
    }
    // An untagged box trigger a little larger than the kart, so that bumps enter it.
    static tw::GameObject* DamageVolume(tw::Scene& s, tw::GameObject* kart) {
        // Being a child, the volume travels with its kart. It sticks out 0.25 at each side and 0.3
        // at each end, so it is entered before two bodies meet.
        tw::GameObject* v = s.CreateObject("DamageVolume", kart);
        auto* box = v->AddComponent<tw::BoxCollider>();
        box->isTrigger = true;
        box->size = glm::vec3(1.8f, 1.0f, 2.6f);
        return v;
    }

    // Gives the first object of that name in the active scene, inactive ones included, or null.
    // Place, BodyOf and the two accessors below use the result unchecked, so they need a name that
    // Arena has built.
    static tw::GameObject* Object(const std::string& name) {
        for (auto& o : tw::SceneManager::ActiveScene()->Objects())
            if (o->name == name) return o.get();
        return nullptr;
    }
    // Goes through the kart because the damage volumes share one name. The lookup is made afresh
    // at each call, so it follows a new Arena.
    static CollisionDetection& Rival(int i) {
        return *Object("AIKart" + std::to_string(i))
                    ->FindChild("DamageVolume")
                    ->GetComponent<CollisionDetection>();
    }
    static PlayerCollisionDetection& Player() {
        return *Object("PlayerKart")->FindChild("DamageVolume")->GetComponent<PlayerCollisionDetection>();
    }
    static tw::Collider& BodyOf(const std::string& kart) {
        return *Object(kart)->GetComponent<tw::BoxCollider>();
    }
    static float Bar(int i) { return Rival(i).KartHealth->fillAmount; }
    static float PlayerBar() { return Player().KartHealth->value(); }
};

// A hit from the player costs 20 health and 0.2 of the bar: 110 falls to 10 after five and to -10
// after the sixth. It is the bar running out that counts, and rounding leaves a sliver of it after
// five, so a sixth hit is needed.
TEST_F(Battle, FivePlayerHitsLeaveABarAboveZeroAndTheSixthEliminates) {
    Arena(2);
    Frame();
    CollisionDetection& rival = Rival(1);
    EXPECT_EQ(rival.carhealth, 110);  // taken from the kart's race record
    tw::LogCapture log;
    for (int hit = 0; hit < 5; ++hit) rival.OnTriggerEnter(BodyOf("PlayerKart"));
    EXPECT_GT(Bar(1), 0.0f);
    EXPECT_NEAR(Bar(1), 2.98e-8f, 0.01e-8f);  // single precision: 1 - 5 x 0.2 is not 0
    EXPECT_EQ(Hub().eliminatedKarts, 6);
    EXPECT_TRUE(log.Contains("AIKart1 10"));

    rival.OnTriggerEnter(BodyOf("PlayerKart"));
    EXPECT_EQ(Bar(1), 0.0f);
    EXPECT_EQ(Hub().eliminatedKarts, 5);
    EXPECT_EQ(Object("AIKart1")->GetComponent<CarStats>()->carHealth, -10);
    EXPECT_TRUE(log.Contains("Eliminated Cart Position 5"));
    EXPECT_FALSE(Object("AIKart1")->GetComponent<tw::CarController>()->enabled());
    EXPECT_FALSE(Object("AIKart1")->GetComponent<tw::AIDriver>()->enabled());
    EXPECT_TRUE(rival.blast->isPlaying());
    ASSERT_NE(KartElimination::Of(*Object("AIKart1")), nullptr);
    EXPECT_EQ(Place("AIKart1"), 2) << "out first of three: placed behind the two still in, at once";

    // Out is out: no more damage, no second elimination.
    rival.OnTriggerEnter(BodyOf("PlayerKart"));
    EXPECT_EQ(rival.carhealth, -10);
    EXPECT_EQ(Hub().eliminatedKarts, 5);

    // The kart is out at once but stays in the scene for about four seconds; 3.9 s and 4.1 s
    // bracket the moment it is switched off.
    Run(3.9f);
    EXPECT_TRUE(Object("AIKart1")->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(Object("AIKart1")->activeSelf());
    EXPECT_EQ(Place("AIKart1"), 2) << "switching the kart off later does not move its place";
}

TEST_F(Battle, TenHitsFromOtherComputerKartsEliminateButOwnAndUntaggedCollidersNever) {
    Arena(2);
    Frame();
    CollisionDetection& rival = Rival(1);
    tw::LogCapture log;
    for (int i = 0; i < 5; ++i) {
        rival.OnTriggerEnter(BodyOf("AIKart1"));  // its own body
        rival.OnTriggerEnter(*Object("FinishPoint")->GetComponent<tw::Collider>());
    }
    EXPECT_EQ(rival.carhealth, 110);
    EXPECT_EQ(Bar(1), 1.0f);
    // A bump from another computer kart costs 10, so nine leave 20 and the tenth puts the kart out
    // with 10 left. A kart with 10 left after five player hits is still in, so health alone does
    // not settle it.
    for (int hit = 0; hit < 9; ++hit) rival.OnTriggerEnter(BodyOf("AIKart2"));
    EXPECT_TRUE(log.Contains("AIKart1 ENEMYHIT 20"));
    EXPECT_EQ(Hub().eliminatedKarts, 6);
    rival.OnTriggerEnter(BodyOf("AIKart2"));
    EXPECT_EQ(Hub().eliminatedKarts, 5);
}

TEST_F(Battle, TheNineteenthHitEliminatesThePlayerAndEndsOnTheResultsScreen) {
    Arena(2);
    Frame();
    EXPECT_EQ(Player().carhealth, 110);
    // Each contact takes 5 health and 0.05 of the bar from the player: 18 leave a bar of 0.1, and
    // 19 leave 110 - 95 = 15 health.
    for (int hit = 0; hit < 18; ++hit) Player().OnTriggerEnter(BodyOf("AIKart1"));
    Player().OnTriggerEnter(BodyOf("PlayerKart"));  // only computer karts hurt the player
    EXPECT_NEAR(PlayerBar(), 0.1f, 1e-5f);
    EXPECT_EQ(Hub().eliminatedKarts, 6);

    Player().OnTriggerEnter(BodyOf("AIKart2"));
    // Worked exactly, 1 - 19 x 0.05 would be 0.05; single precision drifts to just under it. The
    // next line compares in double so that 0.05 is not itself rounded to a float.
    EXPECT_NEAR(PlayerBar(), 0.04999984f, 1e-7f);
    EXPECT_LT(static_cast<double>(PlayerBar()), 0.05);
    EXPECT_EQ(Hub().eliminatedKarts, 5);
    EXPECT_FALSE(Object("PlayerKart")->GetComponent<tw::CarController>()->enabled());
    EXPECT_EQ(Object("PlayerKart")->GetComponent<CarStats>()->carHealth, 15);
    // Two computer karts are still in: the player is third, from the moment it goes out.
    EXPECT_EQ(Place("PlayerKart"), 2);

    tw::LogCapture log;
    Run(1.1f);
    // The number in this line equals eliminatedKarts, 5, and is not the player's place.
    EXPECT_TRUE(log.Contains("PlayerKart POsition5"));
    EXPECT_TRUE(Hub().gameWinCheck);  // the results path ran
    EXPECT_EQ(Place("PlayerKart"), 2);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon), 0);
}

TEST_F(Battle, AKnockedOutPlayerIsPlacedBehindTheKartsStillIn) {
    struct Case {
        int rivalsOut;  // computer karts knocked out before the player
        int place;      // the player's place, from 1
    };
    // Six karts start. A kart going out takes the last place still open, so with n rivals gone
    // before it the player is at 6 - n: 6, 4 and 3.
    for (const Case c : {Case{0, 6}, Case{2, 4}, Case{3, 3}}) {
        Arena(2, 5);
        tw::Time::timeScale = 1.0f;
        Frame();
        // Rivals knocked out by each other, in pairs of bumps, never reaching two karts left.
        for (int i = 1; i <= c.rivalsOut; ++i)
            for (int hit = 0; hit < 10; ++hit) Rival(i).OnTriggerEnter(BodyOf("AIKart5"));
        for (int hit = 0; hit < 19; ++hit) Player().OnTriggerEnter(BodyOf("AIKart5"));
        EXPECT_EQ(Place("PlayerKart") + 1, c.place) << c.rivalsOut << " out before";
        for (int i = 1; i <= c.rivalsOut; ++i)
            EXPECT_EQ(Place("AIKart" + std::to_string(i)) + 1, 7 - i) << "the first out is last";
        Run(1.1f);
        EXPECT_EQ(Place("PlayerKart") + 1, c.place) << "the place stands on the results screen";
        // Fourth place scores 200 and third 300; sixth gets nothing.
        EXPECT_EQ(Hub().scoreAwarded, c.place <= 5 ? 600 - 100 * c.place : 0);
    }
}

TEST_F(Battle, AWinIsCountedOnceHoweverManyFinishesAreScheduled) {
    Arena(2, 3);
    Frame();
    // Stands in for knockouts that did not take place, so that the next one brings the count to 2
    // and decides the battle.
    Hub().eliminatedKarts = 3;
    tw::LogCapture log;
    for (int hit = 0; hit < 6; ++hit) Rival(1).OnTriggerEnter(BodyOf("PlayerKart"));
    EXPECT_EQ(Hub().eliminatedKarts, 2);
    EXPECT_EQ(Place("PlayerKart"), 0) << "the winner is first";
    // The battle is decided: later contacts anywhere in the arena change nothing.
    Rival(2).OnTriggerEnter(BodyOf("AIKart3"));
    Rival(3).OnTriggerEnter(BodyOf("PlayerKart"));
    Player().OnTriggerEnter(BodyOf("AIKart2"));
    EXPECT_EQ(Rival(2).carhealth, 110);
    EXPECT_EQ(Rival(3).carhealth, 110);
    EXPECT_EQ(Player().carhealth, 110);
    EXPECT_EQ(log.Count("Eliminated Cars 2"), 1);
    Run(1.6f);
    EXPECT_EQ(log.Count("LevelPhinsih2"), 1);
    EXPECT_TRUE(Hub().gameWinCheck);
    EXPECT_EQ(Hub().scoreAwarded, 500);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon), 1);
    // One, for the single real knockout, although the count was set to 3 by hand: the statistic
    // does not come from that count.
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::EnemiesEliminated), 1)
        << "the karts knocked out in this battle";

    // The next battle counts its own win.
    Arena(2, 3);
    tw::Time::timeScale = 1.0f;  // the slow motion of the last win went with its scene
    Frame();
    Hub().eliminatedKarts = 3;
    // This rival is knocked out by another computer kart, and still both totals rise to 2: the
    // preferences carry over from the first battle, and the player need not have made the hits.
    for (int hit = 0; hit < 10; ++hit) Rival(1).OnTriggerEnter(BodyOf("AIKart2"));
    Run(1.6f);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon), 2);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::EnemiesEliminated), 2);
}

TEST_F(Battle, StatisticsAtTheLimitStayThereOnTheNextWin) {
    struct Case {
        int won, eliminated;
        int wantWon, wantEliminated;
    };
    // Adding 1 to INT_MAX would overflow a signed int. The middle case shows that the limit itself
    // can still be reached, and the last that each total is held on its own: 7 becomes 8 while the
    // other stays.
    for (const Case c : {Case{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                         Case{INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, Case{7, INT_MAX, 8, INT_MAX}}) {
        SCOPED_TRACE(c.won);
        Arena(2, 3);
        tw::Time::timeScale = 1.0f;
        tw::PlayerPrefs::SetInt(PrefKeys::MultiplayerGamesWon, c.won);
        tw::PlayerPrefs::SetInt(PrefKeys::EnemiesEliminated, c.eliminated);
        Frame();
        Hub().eliminatedKarts = 3;
        for (int hit = 0; hit < 6; ++hit) Rival(1).OnTriggerEnter(BodyOf("PlayerKart"));
        Run(1.6f);
        // Without a win, totals already at the limit would be unchanged as well, and the checks
        // below would prove nothing.
        ASSERT_TRUE(Hub().gameWinCheck);
        EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon), c.wantWon);
        EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::EnemiesEliminated), c.wantEliminated);
    }
}

TEST_F(Battle, AWonBattleStaysWonWhileTheFinishIsPending) {
    // Rammed at once, or 0.8 s into the wait for the finish: the stopped winner takes no damage.
    for (const float rammedAfter : {0.0f, 0.8f}) {
        Arena(2);
        tw::Time::timeScale = 1.0f;
        Frame();
        Hub().eliminatedKarts = 3;
        tw::LogCapture log;
        for (int hit = 0; hit < 6; ++hit) Rival(1).OnTriggerEnter(BodyOf("PlayerKart"));
        ASSERT_EQ(log.Count("Eliminated Cars 2"), 1);
        Run(rammedAfter);
        // Nineteen hits are enough to knock out a player whose battle is still open.
        for (int hit = 0; hit < 19; ++hit) Player().OnTriggerEnter(BodyOf("AIKart2"));
        EXPECT_EQ(Player().carhealth, 110) << rammedAfter;
        // Well past the wait for the finish, and past the 1.1 s within which a knocked-out player
        // would be reported.
        Run(4.0f);
        EXPECT_FALSE(log.Contains("PlayerKart POsition")) << rammedAfter;
        EXPECT_TRUE(Hub().gameWinCheck) << rammedAfter;
        EXPECT_EQ(Place("PlayerKart"), 0) << rammedAfter;
        EXPECT_EQ(Hub().scoreAwarded, 500) << rammedAfter;
        EXPECT_TRUE(Object("PlayerKart")->GetComponent<tw::CarController>()->enabled()) << rammedAfter;
    }
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon), 2);
}

TEST_F(Battle, NoWinOnceThePlayerIsOut) {
    Arena(2);
    Frame();
    for (int hit = 0; hit < 19; ++hit) Player().OnTriggerEnter(BodyOf("AIKart1"));
    // Two is the count that decides a battle in the tests above. With the player already out, a
    // further contact must not announce a win. The capture starts after the player's own knockout,
    // so it sees just this contact.
    Hub().eliminatedKarts = 2;
    tw::LogCapture log;
    Rival(1).OnTriggerEnter(BodyOf("AIKart2"));
    EXPECT_FALSE(log.Contains("Eliminated Cars"));
}

TEST_F(Battle, EnablingSetsUpTheBattleDisplayAndRemovesTheFinishLine) {
    Arena(2);
    Frame();
    EXPECT_FALSE(Object("FinishPoint")->activeSelf());
    EXPECT_FALSE(Object("AIKart1")->GetComponent<CheckPointTriggered>()->enabled());
    EXPECT_TRUE(Object("PlayerHealth")->activeSelf());
    EXPECT_TRUE(Object("NextMul")->activeSelf());
    EXPECT_FALSE(Object("Position")->activeSelf());
    EXPECT_FALSE(Object("Laps")->activeSelf());
    EXPECT_FALSE(Object("Next")->activeSelf());
    EXPECT_TRUE(Object("PlayerKart")->GetComponent<tw::Rigidbody>()->isKinematic());
    EXPECT_EQ(PlayerCollisionDetection::instance.get(), &Player());
}

TEST_F(Battle, InASingleRaceNeitherSideReacts) {
    Arena(1);
    Frame();
    EXPECT_TRUE(Object("FinishPoint")->activeSelf());
    EXPECT_FALSE(Rival(1).KartHealth->gameObject().activeSelf());
    EXPECT_FALSE(Object("PlayerHealth")->activeSelf());
    for (const char* shown : {"Restart", "Next", "RestartSettings", "Position", "Laps"})
        EXPECT_TRUE(Object(shown)->activeSelf()) << shown;
    EXPECT_FALSE(Object("NextMul")->activeSelf());
    // Twenty contacts are more than the knockouts above need (6, 10 or 19). The handlers are
    // called directly, so it is they that must ignore the hits in this mode.
    for (int hit = 0; hit < 20; ++hit) {
        Rival(1).OnTriggerEnter(BodyOf("PlayerKart"));
        Player().OnTriggerEnter(BodyOf("AIKart1"));
    }
    EXPECT_EQ(Bar(1), 1.0f);
    EXPECT_EQ(PlayerBar(), 1.0f);
    EXPECT_EQ(Hub().eliminatedKarts, 6);
}

TEST_F(Battle, ABumpInTheArenaHurtsBothKartsOnce) {
    Arena(2, 1);
    Frame();
    // Here physics has to deliver the contact instead of a call by hand, and the player's body,
    // kinematic after setup, is released for it.
    Object("PlayerKart")->GetComponent<tw::Rigidbody>()->SetKinematic(false);
    // The computer kart drives head on into the standing player, once.
    tw::GameObject* rival = Object("AIKart1");
    // Keeps the driver from overwriting the inputs set below.
    rival->GetComponent<tw::AIDriver>()->SetEnabled(false);
    rival->transform.SetYawDegrees(-90.0f);
    auto* car = rival->GetComponent<tw::CarController>();
    car->canControl = true;
    car->throttleInput = 1.0f;
    // At 3 the boxes have not met yet: turned by 90 degrees, the rival's volume reaches 1.3 along
    // x and the player's body 0.65, so the first overlap comes at 1.95. The kart rolls the rest of
    // the way under braking.
    ASSERT_TRUE(RunUntil(5.0f, [&] { return rival->transform.position().x < 3.0f; }));
    car->throttleInput = 0.0f;
    car->brakeInput = 1.0f;
    Run(2.0f);
    // One contact each way: 110 - 20 and 110 - 5. The two seconds run after it must not count the
    // same bump again.
    EXPECT_EQ(Rival(1).carhealth, 90);
    EXPECT_EQ(Player().carhealth, 105);
}

}  // namespace
}  // namespace modes_test
