/*
 * Drives the physics engine through whole scenes and checks what game code can observe:
 * transforms, trigger calls and raycast hits. Each test builds its objects in the callback given
 * to LoadScene, keeps raw pointers to the ones it needs, then advances time through the fixture's
 * runner before reading results. MakeBody supplies the moving box most tests use, and TriggerLog
 * records contacts in the order they arrive. Expected numbers follow from speed times time and
 * from box sizes, which are full lengths centred on the object.
 */
#include "EngineFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using tw::BoxCollider;
using tw::Collider;
using tw::GameObject;
using tw::Rigidbody;
using tw::Scene;

namespace {
// Stores names rather than pointers, so a test can compare both the order and the number of
// entries with a plain list of strings.
class TriggerLog : public tw::Component {
  public:
    void OnTriggerEnter(Collider& other) override { hits.push_back(other.gameObject().name); }
    std::vector<std::string> hits;
};

GameObject* MakeBody(Scene& s, const std::string& name, glm::vec3 pos, glm::vec3 velocity = glm::vec3(0)) {
    GameObject* o = s.CreateObject(name);
    o->transform.localPosition = pos;
    o->tag = "Player";
    auto* rb = o->AddComponent<Rigidbody>();
    // One wide and two long, so a body at z 0 has its front face at z 1; the distances in the
    // tests below count on this.
    o->AddComponent<BoxCollider>()->size = glm::vec3(1, 1, 2);
    rb->SetVelocity(velocity);
    return o;
}
}  // namespace

TEST_F(EngineTest, TriggerEntryReachesBothSidesOnceAndTheBodyMovesItsTransform) {
    GameObject *kart = nullptr, *gate = nullptr, *sensorChild = nullptr;
    LoadScene("S", [&](Scene& s) {
        gate = s.CreateObject("gate");
        gate->transform.localPosition = glm::vec3(0, 0, 10);
        auto* box = gate->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = glm::vec3(10, 2, 1);
        gate->AddComponent<TriggerLog>();
        kart = MakeBody(s, "kart", glm::vec3(0));
        // A collider on a child joins the parent's body; the body's object hears the contacts.
        sensorChild = s.CreateObject("bumper", kart);
        sensorChild->transform.localPosition = glm::vec3(0, 0, 1.5f);
        // Spans z 1.25 to 1.75, ahead of the kart's own front at 1. The gate's near face is at
        // 9.5, so the bumper enters after 7.75 units of travel and the kart's box after 8.5, which
        // fixes the order expected in the gate's log.
        sensorChild->AddComponent<BoxCollider>()->size = glm::vec3(0.5f, 0.5f, 0.5f);
        kart->AddComponent<TriggerLog>();
    });
    kart->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0, 0, 10));
    runner.StepSeconds(2.0);
    // Free travel would be about 20 units in two seconds; 15 lies well past the gate's far face at
    // 10.5, so a trigger that blocked the kart would fail here.
    EXPECT_GT(kart->transform.position().z, 15.0f);
    auto* gateLog = gate->GetComponent<TriggerLog>();
    auto* kartLog = kart->GetComponent<TriggerLog>();
    // Both of the kart's fixtures cross the gate: each entry is reported, to both sides.
    EXPECT_EQ(gateLog->hits, (std::vector<std::string>{"bumper", "kart"}));
    // The bumper has no Rigidbody of its own, so its entry is told to the kart, which hears of the
    // same gate twice.
    EXPECT_EQ(kartLog->hits, (std::vector<std::string>{"gate", "gate"}));
}

// Loads another scene from its first trigger entry, tearing down the world that reported it.
class LeaveOnEntry : public tw::Component {
  public:
    explicit LeaveOnEntry(int* entries) : entries_(entries) {}
    void OnTriggerEnter(Collider&) override {
        // Counted before the load, which tears down the scene this component belongs to. The
        // counter lives in the test, so it can still be read afterwards.
        ++*entries_;
        tw::SceneManager::LoadSceneNow("Elsewhere");
    }

  private:
    int* entries_;
};

TEST_F(EngineTest, GatesPassedOneAfterAnotherEachReportOnceInOrder) {
    GameObject* kart = nullptr;
    LoadScene("S", [&](Scene& s) {
        // Gates stand at z 6, 12, 18 and 24, further apart than the kart is long. At speed 12 for
        // 2.5 seconds the kart covers about 30 units and clears the last one.
        for (int i = 1; i <= 4; ++i) {
            GameObject* gate = s.CreateObject("gate" + std::to_string(i));
            gate->transform.localPosition = glm::vec3(0, 0, 6.0f * static_cast<float>(i));
            auto* box = gate->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = glm::vec3(10, 2, 0.5f);
        }
        kart = MakeBody(s, "kart", glm::vec3(0));
        kart->AddComponent<TriggerLog>();
    });
    kart->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0, 0, 12));
    runner.StepSeconds(2.5);
    EXPECT_EQ(kart->GetComponent<TriggerLog>()->hits,
              (std::vector<std::string>{"gate1", "gate2", "gate3", "gate4"}));
}

TEST_F(EngineTest, ATriggerThatLoadsASceneMidDispatchDropsTheRestOfTheOldWorldsEntries) {
    int entries = 0;
    tw::SceneManager::Register("Elsewhere", [](Scene& s) { s.CreateObject("there"); });
    LoadScene("S", [&](Scene& s) {
        GameObject* gate = s.CreateObject("gate");
        gate->transform.localPosition = glm::vec3(0, 0, 3);
        auto* box = gate->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // Wide enough, x -10 to 10, to take in all three karts at x -4, 0 and 4.
        box->size = glm::vec3(20, 2, 1);
        gate->AddComponent<LeaveOnEntry>(&entries);
        // Three karts abreast enter in the same step: three entries wait when the first is told.
        for (int i = 0; i < 3; ++i)
            MakeBody(s, "kart" + std::to_string(i), glm::vec3(-4.0f + 4.0f * i, 0, 0));
    });
    for (auto* rb : tw::SceneManager::ActiveScene()->FindObjectsOfType<Rigidbody>())
        rb->SetVelocity(glm::vec3(0, 0, 10));
    runner.StepSeconds(1.0);
    EXPECT_EQ(tw::SceneManager::ActiveScene()->name(), "Elsewhere");
    EXPECT_EQ(entries, 1);
    runner.StepFrames(3);  // the new scene runs on
    EXPECT_NE(tw::SceneManager::ActiveScene()->Find("there"), nullptr);
}

// A static collider moved after it was made (itself, or through its parent) blocks where it now is.
TEST_F(EngineTest, StaticCollidersFollowTheirOwnAndTheirParentsMoves) {
    for (bool throughParent : {false, true}) {
        SCOPED_TRACE(throughParent ? "the parent moved" : "the collider's own object moved");
        // Each pass starts from a fresh engine, so the second case can't lean on the scene or
        // bodies of the first.
        tw::Engine::Reset();
        GameObject *holder = nullptr, *block = nullptr, *kart = nullptr;
        LoadScene("S", [&](Scene& s) {
            holder = s.CreateObject("holder");
            block = s.CreateObject("block", holder);
            block->transform.localPosition = glm::vec3(50, 0, 10);  // off the kart's way at first
            block->AddComponent<BoxCollider>()->size = glm::vec3(6, 1, 1);
            kart = MakeBody(s, "kart", glm::vec3(0));
        });
        runner.StepFrames(2);
        // Both branches bring the block to world x 0: 50 - 50 through the holder, or 0 directly
        // under a holder still at the origin.
        if (throughParent)
            holder->transform.localPosition.x = -50.0f;
        else
            block->transform.localPosition.x = 0.0f;
        kart->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0, 0, 10));
        runner.StepSeconds(2.0);
        // The block's near face is at 9.5 and the kart's front is 1 ahead of its centre, so a
        // stopped kart rests near 8.5; an unhindered one would reach about 20.
        EXPECT_LT(kart->transform.position().z, 9.5f) << "the block stopped the kart";
    }
}

TEST_F(EngineTest, KinematicBodiesHoldStillUntilReleasedAndTeleportsFollowTheTransform) {
    GameObject* kart = nullptr;
    LoadScene("S", [&](Scene& s) { kart = MakeBody(s, "kart", glm::vec3(0)); });
    auto* rb = kart->GetComponent<Rigidbody>();
    rb->SetKinematic(true);
    // Applied while kinematic, so half a second of stepping must leave the kart where it was.
    rb->AddForce(glm::vec3(0, 0, 5000));
    runner.StepSeconds(0.5);
    EXPECT_NEAR(kart->transform.position().z, 0.0f, 1e-4f);

    // The pose is written to the transform while the body is still kinematic; after release, a
    // step must keep it rather than put back the body's old place.
    kart->transform.SetPosition(glm::vec3(30, 0, -5));
    kart->transform.SetYawDegrees(90);
    rb->SetKinematic(false);
    rb->SetVelocity(glm::vec3(0, 0, 0));
    runner.StepFrame();
    EXPECT_NEAR(kart->transform.position().x, 30.0f, 1e-3f);
    EXPECT_NEAR(kart->transform.yawDegrees(), 90.0f, 0.01f);
    // Velocity is in world axes: though the kart is turned by 90 degrees, it goes along x, from 30
    // to about 34 in one second.
    rb->SetVelocity(glm::vec3(4, 0, 0));
    runner.StepSeconds(1.0);
    EXPECT_NEAR(kart->transform.position().x, 34.0f, 0.2f);
}

TEST_F(EngineTest, WallLoopsKeepBodiesOnTheirSideWhicheverWayTheyAreWound) {
    for (bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise ? "clockwise points" : "counter-clockwise points");
        tw::Engine::Reset();
        GameObject* inside = nullptr;
        GameObject* outside = nullptr;
        LoadScene("S", [&](Scene& s) {
            std::vector<glm::vec2> square{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
            // Same square, opposite winding: the side a body is held on must come from the side
            // setting, not from the order of the points.
            if (clockwise) std::reverse(square.begin(), square.end());
            auto* outer = s.CreateObject("outer")->AddComponent<tw::WallCollider>();
            outer->points = square;
            outer->side = tw::WallCollider::Side::KeepInside;
            auto* island = s.CreateObject("island")->AddComponent<tw::WallCollider>();
            // A quarter of the outer square, so its edges lie at -5 and 5.
            for (auto p : square) island->points.push_back(p * 0.25f);
            island->side = tw::WallCollider::Side::KeepOutside;
            // Both bodies start between the two loops and head towards +x. Unhindered, this one
            // would go from 12 to 42, through the outer edge at 20, and the other from -12 to 18,
            // through the island's edge at -5.
            inside = MakeBody(s, "in", glm::vec3(12, 0, 0), glm::vec3(30, 0, 0));
            outside = MakeBody(s, "out", glm::vec3(-12, 0, 0), glm::vec3(30, 0, 0));
        });
        inside->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(30, 0, 0));
        outside->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(30, 0, 0));
        runner.StepSeconds(1.0);
        EXPECT_LT(inside->transform.position().x, 20.0f) << "the outer loop holds bodies inside";
        EXPECT_LT(outside->transform.position().x, -5.0f) << "the island keeps bodies out";
    }
}

TEST_F(EngineTest, RaycastFindsTheNearestSolidColliderAndIgnoresTriggers) {
    LoadScene("S", [&](Scene& s) {
        auto* trig = s.CreateObject("trigger");
        trig->transform.localPosition = glm::vec3(0, 0, 5);
        // Lies on the ray at z 5, nearer than the wall's face at 9.5, so a cast that counted
        // triggers would report it first.
        trig->AddComponent<BoxCollider>()->isTrigger = true;
        auto* wall = s.CreateObject("wall");
        wall->transform.localPosition = glm::vec3(0, 0, 10);
        wall->AddComponent<BoxCollider>()->size = glm::vec3(4, 1, 1);
    });
    runner.StepFrame();
    tw::RaycastHit hit;
    // An assertion that ends the test on a miss, because the next lines dereference the collider
    // in hit.
    ASSERT_TRUE(
        tw::SceneManager::ActiveScene()->physics().Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 50, &hit));
    EXPECT_EQ(hit.collider->gameObject().name, "wall");
    EXPECT_NEAR(hit.distance, 9.5f, 0.05f);
    EXPECT_FALSE(
        tw::SceneManager::ActiveScene()->physics().Raycast(glm::vec3(0), glm::vec3(0, 0, -1), 50, &hit));
}

TEST_F(EngineTest, SceneryRaycastLooksThroughBodiesToTheWallBehind) {
    LoadScene("S", [&](Scene& s) {
        MakeBody(s, "kart", glm::vec3(0, 0, 4), glm::vec3(0));
        auto* wall = s.CreateObject("wall");
        wall->transform.localPosition = glm::vec3(0, 0, 10);
        wall->AddComponent<BoxCollider>()->size = glm::vec3(4, 1, 1);
    });
    runner.StepFrame();
    const tw::PhysicsWorld& physics = tw::SceneManager::ActiveScene()->physics();
    tw::RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 50, &hit));
    EXPECT_EQ(hit.collider->gameObject().name, "kart");
    // Same ray and same hit variable as above, so the result must change from the kart to the
    // wall.
    ASSERT_TRUE(physics.RaycastScenery(glm::vec3(0), glm::vec3(0, 0, 1), 50, &hit));
    EXPECT_EQ(hit.collider->gameObject().name, "wall");
    EXPECT_NEAR(hit.distance, 9.5f, 0.05f);
    // The kart's near face at z 3 is within this range of 5, so a miss also shows that the body
    // isn't reported when no scenery is in reach.
    EXPECT_FALSE(physics.RaycastScenery(glm::vec3(0), glm::vec3(0, 0, 1), 5, &hit))
        << "the wall is out of reach";
}

TEST_F(EngineTest, FixedStepRunsAreBitIdentical) {
    // Resets the engine and rebuilds the scene each time, so both runs start from equal
    // conditions.
    auto run = [&] {
        tw::Engine::Reset();
        GameObject *a = nullptr, *b = nullptr;
        LoadScene("S", [&](Scene& s) {
            a = MakeBody(s, "a", glm::vec3(0));
            // Set 0.3 to the side so that the boxes meet off centre, about half a second in; the
            // results then cover a collision as well as free motion.
            b = MakeBody(s, "b", glm::vec3(0.3f, 0, 8));
        });
        a->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0, 0, 12));
        runner.StepSeconds(3.0);
        return std::vector<float>{a->transform.position().x, a->transform.position().z,
                                  b->transform.position().x, b->transform.position().z,
                                  a->transform.yawDegrees()};
    };
    // Compares the floats exactly, with no tolerance, so the smallest difference between the two
    // runs fails the test.
    EXPECT_EQ(run(), run());
}
