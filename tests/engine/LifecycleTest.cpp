#include "EngineFixture.h"

using tw::GameObject;
using tw::Scene;
using Journal = std::vector<std::string>;

TEST_F(EngineTest, SceneLoadWakesEnablesThenStartsBeforeFirstUpdateInFrameOrder) {
    Journal& j = journal;
    LoadScene("S", [&](Scene& s) {
        s.CreateObject("a")->AddComponent<Recorder>(&j, "a")->logFrames = true;
        s.CreateObject("b")->AddComponent<Recorder>(&j, "b");
    });
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    j.clear();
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
    runner.StepFrame();
    EXPECT_EQ(j, (Journal{"late.Start", "added.Start"})) << "starts run in creation order";
    j.clear();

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
    runner.StepFrame();
    j.clear();
    parent->SetActive(false);
    EXPECT_EQ(j, (Journal{"c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    j.clear();
    runner.StepFrame();
    EXPECT_TRUE(j.empty());
    parent->SetActive(true);
    rec->SetEnabled(false);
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
    EXPECT_EQ(std::count(j.begin(), j.end(), "d.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "kid.OnDestroy"), 1);
}

namespace {
class Controller : public tw::Component {
public:
    static tw::SharedHandle<Controller> instance;
    int modeNumber = 0;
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

class Plain : public tw::Component {
public:
    static tw::SharedHandle<Plain> instance;
    int modeNumber = 0;
    void Awake() override { instance = tw::SharedHandle<Plain>(SharedAs<Plain>()); }
};
tw::SharedHandle<Plain> Plain::instance;
}  // namespace

TEST_F(EngineTest, SceneLoadsIgnoreCaseKeepSurvivorsAndDuplicatesDestroyThemselves) {
    Controller::instance.reset();
    Plain::instance.reset();
    tw::SceneManager::Register("MainMenu", [](Scene& s) {
        auto* keeper = s.CreateObject("keeper");
        keeper->AddComponent<Controller>();
        s.CreateObject("keeper child", keeper);
        s.CreateObject("menu")->AddComponent<Plain>()->modeNumber = 2;
    });
    tw::SceneManager::Register("GamePlay", [](Scene& s) { s.CreateObject("race"); });
    runner.Load("mainmenu");
    ASSERT_EQ(tw::SceneManager::ActiveSceneName(), "MainMenu");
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
    EXPECT_EQ(Plain::instance->modeNumber, 2);

    tw::SceneManager::LoadScene("MainMenu");
    runner.StepFrames(2);
    auto keepers = 0;
    for (auto& o : tw::SceneManager::ActiveScene()->Objects()) keepers += o->name == "keeper";
    EXPECT_EQ(keepers, 1);
    EXPECT_EQ(Controller::instance.get(), first);
    EXPECT_TRUE(Plain::instance.IsAlive()) << "the new menu controller took the handle";
    Controller::instance.reset();
    Plain::instance.reset();
}

TEST_F(EngineTest, UnknownSceneIsRefusedWithAnErrorAndTheCurrentSceneStays) {
    LoadScene("Only", [](Scene& s) { s.CreateObject("x"); });
    tw::LogCapture log;
    tw::SceneManager::LoadScene("Nowhere");
    runner.StepFrame();
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "Only");
    EXPECT_TRUE(log.ContainsError("Nowhere"));
}

namespace {
class Receiver : public tw::Component {
public:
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
    root->SendMessage("Hit", 3);
    EXPECT_EQ(a->total, 3);
    EXPECT_EQ(b->total, 0);
    root->BroadcastMessage("Hit", 2.0f);  // numbers convert to the parameter type
    EXPECT_EQ(a->total, 5);
    EXPECT_EQ(b->total, 2);

    tw::LogCapture log;
    root->SendMessage("Nope", {}, false);
    EXPECT_TRUE(log.Lines().empty());
    root->SendMessage("Nope");
    EXPECT_TRUE(log.ContainsError("Nope"));
}
