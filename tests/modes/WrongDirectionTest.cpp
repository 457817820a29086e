// The wrong-way warning on the player's kart, and the finish-line celebration.
#include "engine/Routine.h"
#include "tests/modes/RaceHubWorld.h"
#include "tracking/FinishPointEffects.h"
#include "tracking/WrongDirectionChecker.h"

namespace modes_test {
namespace {

// Runs the wrong-way check and the finish-line effects in small scenes built by hand on top of
// RaceHubWorld. Track places one kart and two checkpoints and gives the hub its checkpoint list; a
// test then moves the kart's checkpoint counter or its heading and lets time pass with Frame and
// Run. The result is read from the hub's wrongTurn object and from the number of coroutines still
// running. The effects test works the same way, counting which objects have become active.
class WrongWay : public RaceHubWorld {
  protected:
    // The kart at the origin facing +z (the exact forward axis) and two checkpoints placed by the test.
    void Track(glm::vec3 first, glm::vec3 second, int modeNumber = 1) {
        MainmenuHandler::Publish(modeNumber);
        Build([&](tw::Scene& s) {
            s.CreateObject("CheckPoint1")->transform.localPosition = first;
            s.CreateObject("FinishPoint")->transform.localPosition = second;
            tw::GameObject* kart = AddKartRoot(s, "PlayerKart", "Player", "You");
            auto* checker = kart->AddComponent<WrongDirectionChecker>();
            // Wired up while the scene is being built, since the first check runs as soon as the
            // component starts.
            checker->trigCheckPoint =
                kart->GetComponent<CheckPointTriggered>()->HandleAs<CheckPointTriggered>();
        });
        tw::Scene& s = *tw::SceneManager::ActiveScene();
        // The counter is an index into this list: 0 makes CheckPoint1 the next target, 1 makes it
        // FinishPoint, and 2 is past the end.
        Hub().positionCheckPoints = {s.Find("CheckPoint1")->handle(), s.Find("FinishPoint")->handle()};
        kart = s.Find("PlayerKart");
    }
    static bool Warned() { return Hub().wrongTurn->activeSelf(); }
    CheckPointTriggered& Counter() { return *kart->GetComponent<CheckPointTriggered>(); }
    tw::GameObject* kart = nullptr;
};

TEST_F(WrongWay, WarnsOnlyWhenFacingMoreThanARightAngleAwayFromTheNextCheckpoint) {
    struct Case {
        glm::vec3 next;
        bool warned;
    };
    // The kart looks along +z, so the sign of z decides. A target straight to the side or straight
    // above is at exactly 90 degrees and gives no warning, while (5, 0, -0.1) is at about 91
    // degrees and does.
    const Case cases[] = {{{0, 0, 20}, false},  {{0, 0, -20}, true},   {{20, 0, 0}, false},
                          {{-20, 0, 0}, false}, {{5, 0, -0.1f}, true}, {{0, 30, 0}, false}};
    for (const Case& c : cases) {
        Track(c.next, glm::vec3(0, 0, 100));
        Frame();  // the first check runs as the component starts
        EXPECT_EQ(Warned(), c.warned) << c.next.x << "," << c.next.y << "," << c.next.z;
    }
}

TEST_F(WrongWay, ChecksEveryThreeSecondsAgainstTheCheckpointAfterTheCounter) {
    Track(glm::vec3(0, 0, 20), glm::vec3(0, 0, -20));
    Frame();
    EXPECT_FALSE(Warned());
    Counter().triggeredCheckPoint = 1;  // next is the finish, behind the kart
    // The first check was at the start, so 2.9 seconds fall just short of the second one and the
    // further 0.2 pass it.
    Run(2.9f);
    EXPECT_FALSE(Warned());  // not judged again yet
    Run(0.2f);
    EXPECT_TRUE(Warned());
    Counter().triggeredCheckPoint = 0;  // a new lap: checkpoint 1 again, ahead
    // The clock goes from 3.1 to 6.1 seconds here, which takes in the check due at 6.
    Run(3.0f);
    EXPECT_FALSE(Warned());
}

TEST_F(WrongWay, TheWarningStaysAsItWasOnceTheKartHasFinished) {
    Track(glm::vec3(0, 0, -20), glm::vec3(0, 0, 20));
    Frame();
    ASSERT_TRUE(Warned());
    Counter().triggeredCheckPoint = 2;  // at the lap line for good
    // The kart now faces checkpoint 1, so another check against it would clear the warning; that
    // it stays on shows that judging has stopped.
    kart->transform.SetYawDegrees(180.0f);
    Run(10.0f);
    EXPECT_TRUE(Warned());
    EXPECT_EQ(kart->GetComponent<WrongDirectionChecker>()->RunningCoroutines(), 0);
}

TEST_F(WrongWay, TheBattleNeverWarns) {
    Track(glm::vec3(0, 0, -20), glm::vec3(0, 0, 20), 2);
    // Switched on by hand first, so the test shows that mode 2 turns the warning off and does not
    // merely leave it alone.
    Hub().wrongTurn->SetActive(true);
    Frame();
    EXPECT_FALSE(Warned());
}

class FinishEffects : public RaceHubWorld {};

TEST_F(FinishEffects, SmokeInPairsEveryTenthOfASecondWithGraffitiAlongsideTheFirstPairs) {
    FinishPointEffects* effects = nullptr;
    Build([&](tw::Scene& s) {
        effects = s.CreateObject("FinishEffects")->AddComponent<FinishPointEffects>();
        for (int i = 0; i < 6; ++i) {
            tw::GameObject* o = s.CreateObject("Smoke" + std::to_string(i));
            // Everything starts hidden, so the number of active objects equals the number the
            // effects have switched on.
            o->SetActive(false);
            effects->smokeEffects.push_back(o->handle());
        }
        for (int i = 0; i < 4; ++i) {
            tw::GameObject* o = s.CreateObject("Graffiti" + std::to_string(i));
            o->SetActive(false);
            effects->graffeti.push_back(o->handle());
        }
    });
    auto on = [](const std::vector<tw::Handle<tw::GameObject>>& list) {
        int n = 0;
        for (auto& o : list) n += o->activeSelf() ? 1 : 0;
        return n;
    };
    // The first pair of each kind appears within the call itself. The four graffiti are used up by
    // the second pair, so the third step brings smoke alone.
    effects->SetPlayerFinishlineEffects();
    EXPECT_EQ(on(effects->smokeEffects), 2);
    EXPECT_EQ(on(effects->graffeti), 2);
    Run(0.1f);
    EXPECT_EQ(on(effects->smokeEffects), 4);
    EXPECT_EQ(on(effects->graffeti), 4);
    Run(0.1f);
    EXPECT_EQ(on(effects->smokeEffects), 6);
    EXPECT_EQ(effects->RunningCoroutines(), 1);  // the third wait
    Run(0.1f);
    EXPECT_EQ(effects->RunningCoroutines(), 0);
}

}  // namespace
}  // namespace modes_test
