/*
 * Tests the game clock, delayed calls by name, coroutines and the queue that brings work from
 * other threads to the main one. A single component records when its methods and routines run, and
 * the tests step the runner by set amounts and read those records. Scaled and unscaled time are
 * told apart by changing Time::timeScale and seeing which waits still advance.
 */
#include <atomic>
#include <thread>

#include "EngineFixture.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

using tw::Scene;
using tw::Time;

namespace {
class Timed : public tw::Component {
  public:
    // Invoke finds methods by string, so they are bound here under the names the tests use. A name
    // that was not bound is reported as an error.
    Timed() {
        Bind("Ring", &Timed::Ring);
        Bind("Tick", &Timed::Tick);
    }
    void Ring() { rings.push_back(Time::time); }
    void Tick() { ++ticks; }
    void FixedUpdate() override { ++fixedSteps; }

    tw::Routine GameWait(float s) {
        co_await tw::WaitForSeconds{s};
        gameDone = Time::time;
    }
    tw::Routine RealWait(float s) {
        co_await tw::WaitForSecondsRealtime{s};
        realDone = Time::unscaledTime;
    }
    tw::Routine Steps() {
        order.push_back("start");
        co_await tw::WaitForNextFrame{};
        order.push_back("next");
        co_await tw::WaitForEndOfFrame{};
        order.push_back("eof");
        // Waits for the whole child routine, including its own 0.1 s delay, before the next line
        // runs.
        co_await Child();
        order.push_back("after child");
    }
    tw::Routine Child() {
        order.push_back("child");
        co_await tw::WaitForSeconds{0.1f};
        order.push_back("child done");
    }

    std::vector<double> rings;
    int ticks = 0;
    int fixedSteps = 0;
    // Clock values here are not negative, so -1 marks a wait that has not finished.
    double gameDone = -1, realDone = -1;
    std::vector<std::string> order;
};
}  // namespace

TEST_F(EngineTest, TimeScaleZeroFreezesGameTimeButRealTimeWaitsGoOn) {
    Timed* t = nullptr;
    LoadScene("S", [&](Scene& s) { t = s.CreateObject("t")->AddComponent<Timed>(); });
    runner.StepFrame();
    t->Invoke("Ring", 0.5f);
    t->StartCoroutine(t->GameWait(0.5f));
    t->StartCoroutine(t->RealWait(0.5f));
    const int stepsBefore = t->fixedSteps;
    Time::timeScale = 0.0f;
    const double frozenAt = Time::time;
    runner.StepSeconds(2.0);
    EXPECT_TRUE(t->rings.empty());
    EXPECT_LT(t->gameDone, 0);
    EXPECT_GT(t->realDone, 0) << "real-time waits keep running while paused";
    EXPECT_EQ(t->fixedSteps, stepsBefore);
    EXPECT_EQ(Time::time, frozenAt);
    EXPECT_TRUE(t->IsInvoking("Ring"));

    Time::timeScale = 1.0f;
    runner.StepSeconds(0.6);
    ASSERT_EQ(t->rings.size(), 1u);
    // None of the 0.5 s delay may be used up while frozen, so it counts in full from frozenAt. A
    // call runs on a frame, not between frames, hence the tolerance of one 1/60 s frame.
    EXPECT_NEAR(t->rings[0], frozenAt + 0.5, 1.0 / 60 + 1e-6);
    EXPECT_GT(t->gameDone, 0);
    EXPECT_FALSE(t->IsInvoking("Ring"));
}

TEST_F(EngineTest, SlowMotionStretchesDelaysAndFixedStepsFollowGameTime) {
    Timed* t = nullptr;
    LoadScene("S", [&](Scene& s) { t = s.CreateObject("t")->AddComponent<Timed>(); });
    runner.StepFrame();
    Time::timeScale = 0.5f;
    t->Invoke("Ring", 1.0f);
    const double realStart = Time::unscaledTime;
    const int steps = t->fixedSteps;
    runner.StepUntil([&] { return !t->rings.empty(); }, 1000);
    // At half speed, 1 s of game time takes 2 s of real time. The limit of 1000 frames above keeps
    // the test from running forever if the call does not come.
    EXPECT_NEAR(Time::unscaledTime - realStart, 2.0, 0.05);
    EXPECT_NEAR(t->fixedSteps - steps, 50, 1) << "1 s of game time is 50 steps of 0.02 s";
}

TEST_F(EngineTest, CancelRepeatAndUnknownInvokes) {
    Timed* t = nullptr;
    LoadScene("S", [&](Scene& s) { t = s.CreateObject("t")->AddComponent<Timed>(); });
    t->InvokeRepeating("Tick", 0.1f, 0.1f);
    runner.StepSeconds(0.55);
    // Calls fall at 0.1, 0.2, 0.3, 0.4 and 0.5 s. Stopping at 0.55 stays clear of the sixth at
    // 0.6, so frame rounding cannot change the count.
    EXPECT_EQ(t->ticks, 5);
    t->CancelInvoke("Tick");
    runner.StepSeconds(0.5);
    EXPECT_EQ(t->ticks, 5);
    tw::LogCapture log;
    t->Invoke("NoSuchMethod", 0.1f);
    EXPECT_TRUE(log.ContainsError("NoSuchMethod"));
    EXPECT_FALSE(t->IsInvoking());
}

TEST_F(EngineTest, RoutinesWaitForFramesEndOfFrameAndChildren) {
    Timed* t = nullptr;
    LoadScene("S", [&](Scene& s) { t = s.CreateObject("t")->AddComponent<Timed>(); });
    t->StartCoroutine(t->Steps());
    EXPECT_EQ(t->order, (std::vector<std::string>{"start"})) << "a routine runs to its first wait at once";
    runner.StepFrame();
    // One frame covers three steps: the next-frame wait ends, the end-of-frame wait ends, and the
    // child starts at once and runs to its own wait.
    EXPECT_EQ(t->order, (std::vector<std::string>{"start", "next", "eof", "child"}));
    runner.StepSeconds(0.2);
    EXPECT_EQ(t->order.back(), "after child");
    EXPECT_EQ(t->RunningCoroutines(), 0);
}

TEST_F(EngineTest, RoutinesDieWithTheirObjectOrDeactivation) {
    Timed* t = nullptr;
    Scene& s = LoadScene("S", [&](Scene& scene) { t = scene.CreateObject("t")->AddComponent<Timed>(); });
    t->StartCoroutine(t->GameWait(1.0f));
    t->gameObject().SetActive(false);
    // Switched back on with no frame between, so the routine must be stopped for good, not merely
    // paused while the object is inactive.
    t->gameObject().SetActive(true);
    runner.StepSeconds(1.5);
    EXPECT_LT(t->gameDone, 0) << "deactivating the object stops its routines";

    t->StartCoroutine(t->GameWait(1.0f));
    s.Destroy(&t->gameObject());
    runner.StepSeconds(1.5);  // must neither resume nor leak (the sanitizer build checks the leak)
    // Looked up by name through the scene because t points into the destroyed object and must not
    // be used after the steps.
    EXPECT_EQ(s.Find("t"), nullptr);
}

TEST_F(EngineTest, FrameTimeIsCappedAndLevelTimeRestartsWithEachScene) {
    LoadScene("S", [](Scene& s) { s.CreateObject("x"); });
    tw::Engine::Frame(5.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 1.0f / 3.0f);
    runner.StepSeconds(1.0);
    EXPECT_GT(Time::timeSinceLevelLoad, 1.0);
    tw::SceneManager::LoadScene("S");
    runner.StepFrame();
    // Exactly zero even after a whole frame, so the first frame after a load must not add its own
    // delta.
    EXPECT_EQ(Time::timeSinceLevelLoad, 0.0);
}

TEST_F(EngineTest, OtherThreadsQueueActionsThatRunOnTheMainThreadNextFrame) {
    LoadScene("S", [](Scene& s) { s.CreateObject("x"); });
    const auto mainId = std::this_thread::get_id();
    std::vector<int> seen;
    std::atomic<bool> wrongThread{false};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            tw::MainThread::Post([&, i] {
                if (std::this_thread::get_id() != mainId) wrongThread = true;
                seen.push_back(i);
            });
    });
    // Joining first means all 100 actions are queued and no other thread is running them. An empty
    // list then shows that Post only stores the action, and the vector needs no lock.
    worker.join();
    EXPECT_TRUE(seen.empty());
    runner.StepFrame();
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_FALSE(wrongThread);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}
