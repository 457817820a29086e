// What is drawn of a simulated body against what the game logic reads of it, with frames of 1/60 s
// over physics steps of 1/50 s.
#include <cmath>
#include <functional>

#include "EngineFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using tw::GameObject;
using tw::Rigidbody;
using tw::Scene;

namespace {
constexpr float kSpeed = 6.0f;     // m/s along +z
constexpr float kYawRate = 30.0f;  // degrees per second
constexpr float kStepTravel = kSpeed * tw::Time::kDefaultFixedDeltaTime;

GameObject* MakeBody(Scene& s, glm::vec3 at) {
    GameObject* o = s.CreateObject("kart");
    o->transform.localPosition = at;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->angularDamping = 0.0f;
    o->AddComponent<tw::BoxCollider>()->size = glm::vec3(1, 1, 2);
    return o;
}

void Launch(GameObject& o, float yawRate = 0.0f) {
    auto* rb = o.GetComponent<Rigidbody>();
    rb->SetVelocity(glm::vec3(0, 0, kSpeed));
    rb->SetYawRate(yawRate);
}

float DrawnYaw(const tw::Transform& t) {
    const glm::vec3 f = t.drawnRotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Runs a callback from a chosen phase of the frame, when armed.
class Hook : public tw::Component {
  public:
    std::function<void()> onFixed, onUpdate;
    void FixedUpdate() override { Fire(onFixed); }
    void Update() override { Fire(onUpdate); }

  private:
    static void Fire(std::function<void()>& f) {
        if (!f) return;
        auto run = std::move(f);
        f = nullptr;
        run();
    }
};
}  // namespace

// One frame in six holds no physics step: the simulated pose stands still on it and moves two
// frames' worth on the next. The drawn pose (the body's and a child's alike) moves the same on
// every frame instead, at most a step behind the simulated one, which stays exact.
TEST_F(EngineTest, ABodyIsDrawnMovingEvenlyEveryFrameWhileItsLogicPoseIsTheSimulatedOne) {
    GameObject *kart = nullptr, *wheel = nullptr;
    LoadScene("S", [&](Scene& s) {
        kart = MakeBody(s, glm::vec3(2, 0.3f, 0));
        wheel = s.CreateObject("wheel", kart);
        wheel->transform.localPosition = glm::vec3(0.7f, 0.0f, 1.0f);
    });
    Launch(*kart, kYawRate);
    runner.StepFrames(3);
    const auto* rb = kart->GetComponent<Rigidbody>();
    glm::vec3 lastDrawn = kart->transform.drawnPosition(), lastLogic = kart->transform.position();
    float lastYaw = DrawnYaw(kart->transform);
    int stillLogicFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        runner.StepFrame();
        const tw::Transform& t = kart->transform;
        const glm::vec3 drawn = t.drawnPosition(), logic = t.position();
        EXPECT_NEAR(drawn.z - lastDrawn.z, kSpeed / 60.0f, 1e-4f) << "drawn advance";
        EXPECT_NEAR(std::remainder(DrawnYaw(t) - lastYaw, 360.0f), kYawRate / 60.0f, 1e-3f);
        EXPECT_FLOAT_EQ(drawn.y, 0.3f);
        EXPECT_LE(logic.z - drawn.z, kStepTravel + 1e-4f) << "drawn at most a step behind";
        EXPECT_GE(logic.z - drawn.z, -1e-4f) << "never ahead of the simulation";
        // The logic pose is the body's own, bit for bit.
        EXPECT_EQ(logic.x, rb->body()->GetPosition().x);
        EXPECT_EQ(logic.z, rb->body()->GetPosition().y);
        if (logic.z == lastLogic.z) ++stillLogicFrames;
        // The child goes with the body as drawn, not as simulated.
        const glm::vec3 wheelDrawn = wheel->transform.drawnPosition();
        EXPECT_LT(glm::distance(wheelDrawn, t.DrawnTransformPoint(wheel->transform.localPosition)), 1e-4f);
        EXPECT_LT(glm::distance(glm::vec3(wheel->transform.DrawnLocalToWorld()[3]), wheelDrawn), 1e-4f);
        lastDrawn = drawn;
        lastLogic = logic;
        lastYaw = DrawnYaw(t);
    }
    EXPECT_EQ(stillLogicFrames, 10) << "a frame in six runs no step: the simulated pose stands still";
}

// Put somewhere else (a rescue, a start line), a body is drawn where it was put from that frame
// on; it is never drawn anywhere between the old place and the new.
TEST_F(EngineTest, APutBackBodyIsDrawnWhereItWasPutNotOnTheWayThere) {
    const glm::vec3 there(40.0f, 0.0f, -25.0f);
    struct Case {
        const char* name;
        std::function<void(GameObject&, Hook&)> move;
    };
    const Case cases[] = {
        {"by game logic after the steps",
         [&](GameObject& k, Hook& h) { h.onUpdate = [&k, there] { k.transform.SetPosition(there); }; }},
        {"by game logic that also puts the body there at once",
         [&](GameObject& k, Hook& h) {
             h.onUpdate = [&k, there] {
                 k.transform.SetPosition(there);
                 k.transform.SetYawDegrees(180.0f);
                 k.GetComponent<Rigidbody>()->PullTransform();
             };
         }},
        {"in a fixed step, before the physics",
         [&](GameObject& k, Hook& h) { h.onFixed = [&k, there] { k.transform.SetPosition(there); }; }},
        {"by loading a scene with the body elsewhere",
         [&](GameObject&, Hook&) {
             tw::SceneManager::Register("T",
                                        [there](Scene& s) { Launch(*MakeBody(s, there), 3.0f * kYawRate); });
             tw::SceneManager::LoadScene("T");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tw::Engine::Reset();
        GameObject* kart = nullptr;
        Hook* hook = nullptr;
        LoadScene("S", [&](Scene& s) {
            kart = MakeBody(s, glm::vec3(0));
            hook = s.CreateObject("hook")->AddComponent<Hook>();
        });
        Launch(*kart, 3.0f * kYawRate);  // turning, so that a turn about the old place would show too
        runner.StepFrames(31);           // well into the step, so that a smear would show
        ASSERT_GT(tw::Time::fixedStepFraction, 0.2f);
        c.move(*kart, *hook);
        for (int frame = 0; frame < 12; ++frame) {
            runner.StepFrame();
            GameObject* k = tw::SceneManager::ActiveScene()->Find("kart");
            ASSERT_NE(k, nullptr);
            const glm::vec3 drawn = k->transform.drawnPosition();
            EXPECT_LT(glm::distance(drawn, k->transform.position()), kStepTravel + 1e-4f)
                << "frame " << frame;
            EXPECT_LT(glm::distance(glm::vec2(drawn.x, drawn.z), glm::vec2(there.x, there.z)), 1.5f)
                << "frame " << frame << ": drawn on the way from the old place";
        }
    }
}

// A body held kinematic goes where its transform is put, and is drawn there.
TEST_F(EngineTest, AKinematicBodyIsDrawnWhereItsTransformIs) {
    GameObject* kart = nullptr;
    LoadScene("S", [&](Scene& s) { kart = MakeBody(s, glm::vec3(0)); });
    Launch(*kart);
    runner.StepFrames(10);
    kart->GetComponent<Rigidbody>()->SetKinematic(true);
    for (int frame = 0; frame < 12; ++frame) {
        kart->transform.SetPosition(glm::vec3(0.0f, 0.0f, 0.1f * static_cast<float>(frame)));
        runner.StepFrame();
        EXPECT_EQ(kart->transform.drawnPosition(), kart->transform.position()) << "frame " << frame;
    }
}
