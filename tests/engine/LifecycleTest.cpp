/*
 * Steps small scenes through a headless runner and compares what the components wrote to a journal
 * with the exact list expected, so a missing, extra or misplaced callback fails alike. The scene
 * builder fills a scene, loading it wakes its components, and later frames start and update them;
 * the journal is cleared between these stages so that each check sees one stage. Later tests apply
 * the same pattern to destruction, scene changes, calls by name, the engine-wide reset and process
 * exit. Handles kept in static members live longer than a scene, so the tests that use them empty
 * them by hand.
 */
#include <algorithm>
#include <functional>

#include "EngineFixture.h"
#include "engine/AudioSource.h"
#include "engine/Random.h"
#include "engine/ResetRegistry.h"
#include "engine/ui/Widgets.h"

using tw::GameObject;
using tw::Scene;
using Journal = std::vector<std::string>;

TEST_F(EngineTest, SceneLoadWakesEnablesThenStartsBeforeFirstUpdateInFrameOrder) {
    Journal& j = journal;
    LoadScene("S", [&](Scene& s) {
        // Only "a" logs its frame callbacks. "b" still writes Awake, OnEnable and Start, which is
        // why it is in the first two lists but not in the per-frame part.
        s.CreateObject("a")->AddComponent<Recorder>(&j, "a")->logFrames = true;
        s.CreateObject("b")->AddComponent<Recorder>(&j, "b");
    });
    // Waking and enabling go object by object, not all Awakes first, and both are done when the
    // load returns. Start is not in the list: it waits for the first frame.
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    j.clear();
    // At the default step of 1/50 s a frame of 1/60 s can hold no physics step at all, and
    // a.FixedUpdate would then be absent from a list that must match exactly.
    tw::Time::fixedDeltaTime = 1.0f / 60.0f;  // exactly one fixed step this frame
    runner.StepFrame();
    EXPECT_EQ(j, (Journal{"a.Start", "b.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    j.clear();
    runner.StepFrame();
    EXPECT_EQ(j, (Journal{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(EngineTest, RunTimeAddedComponentWakesAtOnceAndInactiveObjectsWaitForActivation) {
    Journal& j = journal;
    GameObject* later = nullptr;
    Scene& s = LoadScene("S", [&](Scene& scene) {
        later = scene.CreateObject("later");
        later->AddComponent<Recorder>(&j, "late");
        // The component is added while the object is still active, yet nothing is journaled:
        // waking is put off until the builder has returned, and by then the object is inactive.
        later->SetActive(false);
    });
    EXPECT_TRUE(j.empty()) << "an inactive object must not wake";

    GameObject* o = s.CreateObject("o");
    o->AddComponent<Recorder>(&j, "added");
    EXPECT_EQ(j, (Journal{"added.Awake", "added.OnEnable"}));
    j.clear();

    later->SetActive(true);
    EXPECT_EQ(j, (Journal{"late.Awake", "late.OnEnable"}));
    j.clear();
    // "late" woke after "added" but its object was created first, so the expected order shows that
    // Start follows creation and not waking.
    runner.StepFrame();
    EXPECT_EQ(j, (Journal{"late.Start", "added.Start"})) << "starts run in creation order";
    j.clear();

    // No frame is stepped between or after these calls, so both lines must come from inside
    // SetActive itself.
    later->SetActive(false);
    later->SetActive(true);
    EXPECT_EQ(j, (Journal{"late.OnDisable", "late.OnEnable"})) << "wake and start happen once only";
}

TEST_F(EngineTest, DeactivatingParentDisablesChildrenAndDisabledComponentsSkipUpdates) {
    Journal& j = journal;
    GameObject *parent = nullptr, *child = nullptr;
    Recorder* rec = nullptr;
    LoadScene("S", [&](Scene& s) {
        parent = s.CreateObject("p");
        child = s.CreateObject("c", parent);
        rec = child->AddComponent<Recorder>(&j, "c");
        rec->logFrames = true;
    });
    // Gets Start out of the way, so that the frames checked below would be empty but for callbacks
    // that should not run.
    runner.StepFrame();
    j.clear();
    parent->SetActive(false);
    EXPECT_EQ(j, (Journal{"c.OnDisable"}));
    // The two flags differ on purpose: the child keeps its own setting while the parent switches
    // it off, so activating the parent again is enough to bring it back.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    j.clear();
    runner.StepFrame();
    EXPECT_TRUE(j.empty());
    parent->SetActive(true);
    rec->SetEnabled(false);
    // Cleared after both calls, so whatever they journal themselves is left out and only the
    // frame's own callbacks are judged.
    j.clear();
    runner.StepFrame();
    EXPECT_TRUE(j.empty());
}

TEST_F(EngineTest, DestructionIsDeferredToFrameEndAndHandlesThenReadEmpty) {
    Journal& j = journal;
    GameObject* o = nullptr;
    Scene& s = LoadScene("S", [&](Scene& scene) {
        o = scene.CreateObject("doomed");
        o->AddComponent<Recorder>(&j, "d");
        scene.CreateObject("child", o)->AddComponent<Recorder>(&j, "kid");
    });
    // Taken before the destruction, because they are what can still be asked afterwards; the raw
    // pointer o must not be used once the frame below has ended.
    tw::Handle<GameObject> h = o->handle();
    tw::Handle<Recorder> rh = o->GetComponent<Recorder>()->HandleAs<Recorder>();
    s.Destroy(o);
    EXPECT_TRUE(h) << "still there until the end of the frame";
    j.clear();
    runner.StepFrame();
    EXPECT_FALSE(h);
    EXPECT_FALSE(rh);
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_EQ(s.Find("doomed"), nullptr);
    EXPECT_EQ(s.Find("child"), nullptr);
    // An exact count of one catches a teardown that is skipped as well as one that runs twice. The
    // child was never destroyed by name; it goes with its parent.
    EXPECT_EQ(std::count(j.begin(), j.end(), "d.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "kid.OnDestroy"), 1);
}

namespace {
class Controller : public tw::Component {
  public:
    static tw::SharedHandle<Controller> instance;
    int modeNumber = 0;
    // The first instance claims the handle and marks its object to survive scene loads. A later
    // one returns before either step, so it can neither replace the survivor nor outlive a scene
    // change itself.
    void Awake() override {
        if (instance && instance.get() != this) {
            gameObject().scene().Destroy(&gameObject());  // a later duplicate removes itself
            return;
        }
        instance = tw::SharedHandle<Controller>(SharedAs<Controller>());
        gameObject().MarkDontDestroyOnLoad();
    }
};
tw::SharedHandle<Controller> Controller::instance;

// The counterpart of Controller: it takes the handle without looking at the previous holder and
// does not survive its scene. That gives the test a handle whose component is gone, and then one
// taken over by a newer component.
class Plain : public tw::Component {
  public:
    static tw::SharedHandle<Plain> instance;
    int modeNumber = 0;
    void Awake() override { instance = tw::SharedHandle<Plain>(SharedAs<Plain>()); }
};
tw::SharedHandle<Plain> Plain::instance;
}  // namespace

TEST_F(EngineTest, SceneLoadsIgnoreCaseKeepSurvivorsAndDuplicatesDestroyThemselves) {
    // Static members keep their value from one test to the next. A leftover Controller here could
    // make the first keeper take itself for a duplicate.
    Controller::instance.reset();
    Plain::instance.reset();
    tw::SceneManager::Register("MainMenu", [](Scene& s) {
        auto* keeper = s.CreateObject("keeper");
        keeper->AddComponent<Controller>();
        s.CreateObject("keeper child", keeper);
        s.CreateObject("menu")->AddComponent<Plain>()->modeNumber = 2;
    });
    tw::SceneManager::Register("GamePlay", [](Scene& s) { s.CreateObject("race"); });
    // Asked for in lower case, the scene is still reported below under the spelling it was
    // registered with.
    runner.Load("mainmenu");
    ASSERT_EQ(tw::SceneManager::ActiveSceneName(), "MainMenu");
    // Kept for comparison only: after the menu is loaded again the handle must still lead to this
    // same component, not to an equal new one.
    Controller* first = Controller::instance.get();

    tw::SceneManager::LoadScene("GAMEPLAY");
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "MainMenu") << "the load happens at the end of the frame";
    runner.StepFrame();
    Scene* race = tw::SceneManager::ActiveScene();
    ASSERT_EQ(race->name(), "GamePlay");
    EXPECT_NE(race->Find("keeper"), nullptr);
    EXPECT_NE(race->Find("keeper/keeper child"), nullptr) << "a survivor keeps its children";
    EXPECT_NE(race->Find("race"), nullptr);
    EXPECT_EQ(race->Find("menu"), nullptr);
    // The menu controller's scene is gone but its data stays readable, and the handle knows.
    ASSERT_TRUE(Plain::instance.HasValue());
    EXPECT_FALSE(Plain::instance.IsAlive());
    // Reading through the handle after its scene is gone works because it shares ownership of the
    // component. IsAlive tells that state from a live one; HasValue does not.
    EXPECT_EQ(Plain::instance->modeNumber, 2);

    tw::SceneManager::LoadScene("MainMenu");
    // The first frame ends with the load, in which the second keeper wakes and asks to be
    // destroyed. The second frame gives that request a frame end at which to be carried out.
    runner.StepFrames(2);
    auto keepers = 0;
    // The comparison yields 0 or 1, so the sum is the number of objects named "keeper", the
    // survivor included.
    for (auto& o : tw::SceneManager::ActiveScene()->Objects()) keepers += o->name == "keeper";
    EXPECT_EQ(keepers, 1);
    EXPECT_EQ(Controller::instance.get(), first);
    EXPECT_TRUE(Plain::instance.IsAlive()) << "the new menu controller took the handle";
    Controller::instance.reset();
    Plain::instance.reset();
}

TEST_F(EngineTest, UnknownSceneIsRefusedWithAnErrorAndTheCurrentSceneStays) {
    LoadScene("Only", [](Scene& s) { s.CreateObject("x"); });
    // Covers the request and the frame after it, so the error is found whichever of the two logs
    // it.
    tw::LogCapture log;
    tw::SceneManager::LoadScene("Nowhere");
    runner.StepFrame();
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "Only");
    EXPECT_TRUE(log.ContainsError("Nowhere"));
}

namespace {
class Receiver : public tw::Component {
  public:
    // Callers reach a method by the string bound here, not by its C++ name: "Reset" runs
    // ResetTotal.
    Receiver() {
        Bind("Hit", &Receiver::Hit);
        Bind("Reset", &Receiver::ResetTotal);
    }
    void Hit(int amount) { total += amount; }
    void ResetTotal() { total = 0; }
    int total = 0;
};
}  // namespace

TEST_F(EngineTest, MessagesReachNamedMethodsAndMissingReceiversAreReported) {
    Receiver *a = nullptr, *b = nullptr;
    GameObject* root = nullptr;
    LoadScene("S", [&](Scene& s) {
        root = s.CreateObject("root");
        a = root->AddComponent<Receiver>();
        b = s.CreateObject("kid", root)->AddComponent<Receiver>();
    });
    // SendMessage stops at the object's own components, so the child stays at 0. The broadcast
    // below reaches both: 3 + 2 = 5 on the root and 0 + 2 = 2 on the child.
    root->SendMessage("Hit", 3);
    EXPECT_EQ(a->total, 3);
    EXPECT_EQ(b->total, 0);
    root->BroadcastMessage("Hit", 2.0f);  // numbers convert to the parameter type
    EXPECT_EQ(a->total, 5);
    EXPECT_EQ(b->total, 2);

    tw::LogCapture log;
    // The last argument false means that no receiver is required, so nothing is logged. Left out,
    // as in the second call, a missing receiver is an error.
    root->SendMessage("Nope", {}, false);
    EXPECT_TRUE(log.Lines().empty());
    root->SendMessage("Nope");
    EXPECT_TRUE(log.ContainsError("Nope"));
}

namespace {
// A single-instance object: a later copy destroys itself (or its object) in Awake, after
// scheduling the work a live instance would do.
class Single : public tw::Component {
  public:
    static tw::Handle<Single> instance;
    // What a later copy destroys: itself alone, its object, or its object's parent. Parent needs
    // the copy to sit below another object.
    enum class Going { Component, Object, Parent };
    Single(Journal* j, std::string name, Going how) : journal_(j), name_(std::move(name)), how_(how) {
        Bind("Tick", &Single::Tick);
    }
    void Awake() override {
        Note("Awake");
        // Scheduled before the duplicate check and once more after the Destroy call, so the test
        // covers work that was pending when the destruction was asked for and work added later.
        Invoke("Tick", 0.0f);
        StartCoroutine(Work());
        if (instance && instance.get() != this) {
            if (how_ == Going::Component) gameObject().scene().Destroy(this);
            if (how_ == Going::Object) gameObject().scene().Destroy(&gameObject());
            if (how_ == Going::Parent) gameObject().scene().Destroy(gameObject().parent());
            Invoke("Tick", 0.0f);
            StartCoroutine(Work());
            return;
        }
        instance = HandleAs<Single>();
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnGUI() override { Note("OnGUI"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Tick() { Note("Tick"); }

  private:
    tw::Routine Work() {
        // Even a wait of zero seconds suspends, so "Work" is noted when the coroutine is resumed
        // and not inside StartCoroutine. Otherwise the copy would journal it during Awake.
        co_await tw::WaitForSeconds{0.0f};
        Note("Work");
    }
    void Note(const char* what) {
        // Update, LateUpdate and OnGUI write on every frame. Lines past the 64th are dropped, so a
        // check for a late callback holds only in a short run.
        if (journal_->size() < 64) journal_->push_back(name_ + "." + what);
    }
    Journal* journal_;
    std::string name_;
    Going how_;
};
tw::Handle<Single> Single::instance;
}  // namespace

TEST_F(EngineTest, ALaterDuplicateDestroyedInAwakeNeverEnablesStartsOrRunsItsWork) {
    struct Case {
        const char* what;
        Single::Going how;
        bool whileBuilding;  // woken with the scene, or added to the running scene
    };
    const Case cases[] = {
        {"component destroys itself during the scene build", Single::Going::Component, true},
        {"component destroys its object during the scene build", Single::Going::Object, true},
        {"component destroys its parent during the scene build", Single::Going::Parent, true},
        {"component destroys itself when added at run time", Single::Going::Component, false},
        {"component destroys its object when added at run time", Single::Going::Object, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::Engine::Reset();
        // Without this the "first" of one case could meet the handle of the case before.
        Single::instance = {};
        Journal j;
        // The holder gives the Parent case something to destroy, and gives the lookup below a path
        // that tells a removed component from a removed object.
        auto addCopy = [&](Scene& s) {
            GameObject* holder = s.CreateObject("holder");
            s.CreateObject("copy", holder)->AddComponent<Single>(&j, "copy", c.how);
        };
        LoadScene("S", [&](Scene& s) {
            // Created before the copy so that it wakes first and takes the handle; the copy is
            // then the duplicate in every case.
            s.CreateObject("first")->AddComponent<Single>(&j, "first", Single::Going::Object);
            if (c.whileBuilding) addCopy(s);
        });
        if (!c.whileBuilding) addCopy(*tw::SceneManager::ActiveScene());
        runner.StepFrames(3);
        Journal copy;
        for (auto& line : j)
            if (line.rfind("copy.", 0) == 0) copy.push_back(line);
        // The whole life of a duplicate: no OnEnable and so no OnDisable either, and neither Tick
        // nor Work from either round of scheduling. The checks on "first" show that the same work
        // does run for a live instance.
        EXPECT_EQ(copy, (Journal{"copy.Awake", "copy.OnDestroy"}));
        EXPECT_NE(std::find(j.begin(), j.end(), "first.Start"), j.end());
        EXPECT_NE(std::find(j.begin(), j.end(), "first.Tick"), j.end());
        EXPECT_NE(std::find(j.begin(), j.end(), "first.Work"), j.end());
        GameObject* left = tw::SceneManager::ActiveScene()->Find("holder/copy");
        if (c.how == Single::Going::Component)
            EXPECT_TRUE(left && !left->GetComponent<Single>()) << "only the component goes";
        else
            EXPECT_EQ(left, nullptr);
        // The components hold a pointer to j, which dies with this pass of the loop, and they
        // write to it in OnDestroy. The scene therefore has to be torn down here, not by the
        // fixture.
        tw::Engine::Reset();
    }
    Single::instance = {};
}

namespace {
class Target : public tw::Component {
  public:
    Target() {
        Bind("Add", &Target::Add);
        Bind("Name", &Target::Name);
        Bind("Clear", &Target::Clear);
    }
    void Add(int n) { total += n; }
    void Name(const std::string& n) { name = n; }
    void Clear() { total = 0; }
    int total = 0;
    std::string name;
};
class TargetPlus : public Target {
  public:
    // The base constructor has already bound Add, Name and Clear when this runs, so the derived
    // class only adds to them.
    TargetPlus() { Bind("Double", &TargetPlus::Double); }
    void Double() { total *= 2; }
};
}  // namespace

TEST_F(EngineTest, NamedCallsCheckTheNameAndTheArgumentAndSayWhichObjectAndMethod) {
    Target* t = nullptr;
    TargetPlus* plus = nullptr;
    tw::Button* button = nullptr;
    LoadScene("S", [&](Scene& s) {
        t = s.CreateObject("panel")->AddComponent<Target>();
        plus = s.CreateObject("plus")->AddComponent<TargetPlus>();
        button = s.CreateObject("ok button")->AddComponent<tw::Button>();
    });
    // The names come back in alphabetical order, not in the order in which they were bound.
    EXPECT_EQ(plus->MethodNames(), (std::vector<std::string>{"Add", "Clear", "Double", "Name"}))
        << "a derived class answers its base class's names too";
    EXPECT_FALSE(t->HasMethod("Double"));

    struct Case {
        const char* what;
        std::function<void()> act;
        const char* error;  // fragment of the one error line expected, or null for none
    };
    const Case cases[] = {
        {"button bound to a name the target lacks", [&] { button->AddListener(t, "Shout"); },
         "'panel' has no method 'Shout'"},
        {"button bound with an argument of the wrong type",
         [&] { button->AddListener(t, "Add", std::string("x")); },
         "'panel': method 'Add' takes int, not string"},
        {"button bound with a fitting argument", [&] { button->AddListener(t, "Add", 2.0f); }, nullptr},
        {"delayed call of a name the target lacks", [&] { t->Invoke("Shout", 1.0f); },
         "'panel' has no method 'Shout'"},
        {"delayed call of a method that needs an argument", [&] { t->Invoke("Add", 1.0f); },
         "'panel': method 'Add' takes int, not no argument"},
        {"call with an argument of the wrong type", [&] { t->CallMethod("Name", 5); },
         "'panel': method 'Name' takes string, not int"},
        {"message with an argument of the wrong type",
         [&] { plus->gameObject().SendMessage("Add", std::string("2")); },
         "'plus': method 'Add' takes int, not string"},
        {"call with a fitting argument", [&] { t->CallMethod("Name", std::string("ok")); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps the errors of one from being counted in the next.
        tw::LogCapture log;
        c.act();
        int errors = 0;
        for (auto& line : log.Lines()) errors += line.level == tw::LogLevel::Error;
        if (c.error) {
            EXPECT_EQ(errors, 1);
            EXPECT_TRUE(log.ContainsError(c.error)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        } else {
            EXPECT_EQ(errors, 0);
        }
    }
    // The one fitting Add is only attached to the button, which is never clicked, so the total
    // stays at 0 with that listener in place.
    EXPECT_EQ(t->total, 0) << "no call of Add went through with a default value";
    EXPECT_EQ(t->name, "ok");
    // 70 frames of 1/60 s are about 1.17 s, past the 1 s delay of the refused Invoke calls; had
    // one been queued after all, it would have run by now.
    runner.StepFrames(70);
    EXPECT_EQ(t->total, 0);
}

namespace {
int g_scoreKeptByThisFile = 0;
void ClearScore() {
    g_scoreKeptByThisFile = 0;
}
}  // namespace
// Adds the function to those run by Engine::Reset, under its own name, which the test looks up in
// the registry.
TW_REGISTER_RESET(ClearScore);

TEST_F(EngineTest, OneResetClearsRegisteredStateTheLogLevelAndTheRandomSource) {
    // The first draw after seeding with the default seed, which is what a reset source must give
    // again. The wide range makes a match by chance very unlikely.
    const int freshDraw = [] {
        tw::Random::InitState(tw::Random::kDefaultSeed);
        return tw::Random::Range(0, 1 << 30);
    }();
    // From here each piece of state is moved off its default, since a reset that did nothing would
    // otherwise pass.
    g_scoreKeptByThisFile = 12;
    tw::Log::SetMinLevel(tw::LogLevel::Error);
    tw::Random::InitState(99);
    tw::Time::timeScale = 0.0f;
    LoadScene("S", [](Scene& s) { s.CreateObject("x"); });

    tw::Engine::Reset();
    EXPECT_EQ(g_scoreKeptByThisFile, 0);
    EXPECT_EQ(tw::Log::MinLevel(), tw::LogLevel::Info);
    EXPECT_EQ(tw::Random::Range(0, 1 << 30), freshDraw) << "the random source starts as in a fresh process";
    EXPECT_EQ(tw::Time::timeScale, 1.0f);
    EXPECT_EQ(tw::SceneManager::ActiveScene(), nullptr);
    const auto names = tw::ResetRegistry::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "ClearScore"), names.end());
}

// The block runs in a child process, which std::exit ends through its exit handlers and static
// destructors. Code 7 means the scene was still loaded at that point, 1 that it was not; a crash
// during teardown gives neither.
TEST(ProcessExit, ASceneLeftLoadedWithAPlayingSoundExitsCleanly) {
    // The scene is torn down by the process's exit handlers, after the sound backend's own.
    EXPECT_EXIT(
        {
            tw::Engine::Reset();
            tw::SceneManager::Register("Loud", [](Scene& s) {
                auto* source = s.CreateObject("speaker")->AddComponent<tw::AudioSource>();
                source->clip = "engine_loop";
                source->loop = true;
                source->playOnAwake = true;
            });
            tw::HeadlessRunner runner;
            runner.Load("Loud");
            runner.StepFrames(3);
            std::exit(tw::SceneManager::ActiveScene() ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

namespace {
// Loads another scene at once from inside one of its own frame callbacks.
class LeaveNow : public tw::Component {
  public:
    enum class When { FixedUpdate, Update, LateUpdate, DelayedCall };
    explicit LeaveNow(When when) : when_(when) { Bind("Leave", &LeaveNow::Leave); }
    void Start() override {
        // Queued with no delay, so that Leave runs as a delayed call and not from within Start.
        if (when_ == When::DelayedCall) Invoke("Leave", 0.0f);
    }
    void FixedUpdate() override {
        if (when_ == When::FixedUpdate) Leave();
    }
    void Update() override {
        if (when_ == When::Update) Leave();
    }
    void LateUpdate() override {
        if (when_ == When::LateUpdate) Leave();
    }
    // The scene that owns this component is torn down while the call is still on the stack, so the
    // callbacks above do nothing after it.
    void Leave() { tw::SceneManager::LoadSceneNow("Elsewhere"); }

  private:
    When when_;
};
}  // namespace

TEST_F(EngineTest, ASceneLoadedAtOnceFromItsOwnCallbackEndsTheOldScenesFrameAndTheNewOneRunsNext) {
    using When = LeaveNow::When;
    for (When when : {When::FixedUpdate, When::Update, When::LateUpdate, When::DelayedCall}) {
        SCOPED_TRACE(static_cast<int>(when));
        journal.clear();
        Journal& j = journal;
        tw::SceneManager::Register("Elsewhere", [&j](Scene& s) {
            s.CreateObject("there")->AddComponent<Recorder>(&j, "there")->logFrames = true;
        });
        LoadScene("S", [&](Scene& s) {
            s.CreateObject("leaver")->AddComponent<LeaveNow>(when);
            // Created after the leaver, so its callback in the same phase would come next; if the
            // old scene's frame went on, this journal would show it.
            s.CreateObject("after")->AddComponent<Recorder>(&j, "after")->logFrames = true;
        });
        // One step in each frame lets the FixedUpdate case fire on the first frame and puts
        // exactly one there.FixedUpdate in the last list.
        tw::Time::fixedDeltaTime = 1.0f / 60.0f;  // exactly one fixed step a frame
        while (tw::SceneManager::ActiveSceneName() == "S" && tw::Time::frameCount < 1000) runner.StepFrame();
        ASSERT_EQ(tw::SceneManager::ActiveSceneName(), "Elsewhere");
        // Nothing of the old scene ran after its teardown, and the new scene starts with the next frame.
        const auto torn = std::find(j.begin(), j.end(), "after.OnDestroy");
        ASSERT_NE(torn, j.end());
        // The search starts at the OnDestroy line itself, which is why that entry is exempt.
        EXPECT_TRUE(std::none_of(torn, j.end(), [](const std::string& e) {
            return e.rfind("after.", 0) == 0 && e != "after.OnDestroy";
        }));
        // An index and not an iterator, because the next frame appends to the journal and may move
        // its storage.
        const size_t before = j.size();
        runner.StepFrame();
        // Awake and OnEnable are absent because the new scene woke during the load, before the
        // index was taken.
        EXPECT_EQ(Journal(j.begin() + static_cast<long>(before), j.end()),
                  (Journal{"there.Start", "there.FixedUpdate", "there.Update", "there.LateUpdate"}));
    }
}
