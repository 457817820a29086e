/*
 * Pins down what a frame does when a callback changes the scene it is running in. Probe components
 * write their callbacks into the journal owned by the fixture, and one of them carries out the
 * change in a chosen callback. The journals of that frame and the next are compared whole, so a
 * missing, extra or misplaced callback fails. The journal is cleared after set-up and between
 * frames, otherwise earlier entries would spoil the comparison.
 */
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"

using tw::GameObject;
using tw::Scene;
using Journal = std::vector<std::string>;

namespace {
// Logs every frame callback as "<name>.<callback>"; `act` runs once, in the callback it names.
class Probe : public tw::Component {
  public:
    // The journal is borrowed and must outlive the component, because OnDisable and OnDestroy
    // still write to it while the scene is torn down.
    Probe(Journal* j, std::string name) : journal_(j), name_(std::move(name)) {}
    // Holds the bare callback name, such as "Update", without the "a." prefix used in the journal.
    std::string actIn;
    std::function<void(Probe&)> act;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnGUI() override { Note("OnGUI"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    void Note(const std::string& what) {
        // The entry is written before act runs, so the callbacks that a change sets off follow
        // their cause: "a.Update" comes before "b.OnDisable".
        journal_->push_back(name_ + "." + what);
        if (act && what == actIn) {
            // The function is moved out and act cleared before the call, so a callback reached
            // again during or after the change does not repeat it. The explicit null is needed
            // because a moved-from std::function has no specified state.
            auto once = std::move(act);
            act = nullptr;
            once(*this);
        }
    }
    Journal* journal_;
    std::string name_;
};

// Only some callbacks: takes part in fewer phases.
class UpdateOnly : public tw::Component {
  public:
    explicit UpdateOnly(Journal* j) : journal_(j) {}
    // Has no name of its own to log, so its entries carry the fixed prefix "u".
    void Update() override { journal_->push_back("u.Update"); }

  private:
    Journal* journal_;
};
}  // namespace

// Changes made to the scene from inside a frame callback, and what the rest of that frame and
// the next one see. Object order: a (acts), b, c (inactive), then whatever a creates.
TEST_F(EngineTest, ChangesDuringAFrameWalkTakeEffectInDocumentedOrder) {
    struct Case {
        const char* what;
        const char* actIn;  // callback of a in which the change happens (second frame)
        // b and c are passed as objects and a as its component, which lets a case destroy or
        // disable either a component or a whole object.
        std::function<void(Probe& a, Scene& s, GameObject* b, GameObject* c)> change;
        Journal frame;  // journal of the frame in which a acts (fixed steps off)
        Journal next;   // journal of the frame after
    };
    Journal& j = journal;  // outlives the last scene
    const Case cases[] = {
        {"destroying a later object waits for the frame end",
         "Update",
         [](Probe&, Scene& s, GameObject* b, GameObject*) { s.Destroy(b); },
         {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI", "b.OnDisable",
          "b.OnDestroy"},
         {"a.Update", "a.LateUpdate", "a.OnGUI"}},
        {"destroying itself still finishes the frame",
         "Update",
         [](Probe& a, Scene& s, GameObject*, GameObject*) { s.Destroy(&a); },
         {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI", "a.OnDisable",
          "a.OnDestroy"},
         {"b.Update", "b.LateUpdate", "b.OnGUI"}},
        {"a component added to a later object wakes at once and starts next frame",
         "Update",
         [&j](Probe&, Scene&, GameObject* b, GameObject*) { b->AddComponent<Probe>(&j, "b2"); },
         {"a.Update", "b2.Awake", "b2.OnEnable", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI",
          "b.OnGUI", "b2.OnGUI"},
         {"b2.Start", "a.Update", "b.Update", "b2.Update", "a.LateUpdate", "b.LateUpdate", "b2.LateUpdate",
          "a.OnGUI", "b.OnGUI", "b2.OnGUI"}},
        {"a component added to the acting object waits for the next walk",
         "OnGUI",
         [&j](Probe& a, Scene&, GameObject*, GameObject*) { a.gameObject().AddComponent<Probe>(&j, "a2"); },
         {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "a2.Awake", "a2.OnEnable",
          "b.OnGUI"},
         {"a2.Start", "a.Update", "a2.Update", "b.Update", "a.LateUpdate", "a2.LateUpdate", "b.LateUpdate",
          "a.OnGUI", "a2.OnGUI", "b.OnGUI"}},
        {"an object created mid-walk joins the next walk",
         "Update",
         [&j](Probe&, Scene& s, GameObject*, GameObject*) {
             // In the expected frame d appears in OnGUI but not in LateUpdate, and d.Start comes a
             // frame later. OnGUI therefore does not wait for Start, while Update and LateUpdate
             // do.
             s.CreateObject("d")->AddComponent<Probe>(&j, "d");
         },
         {"a.Update", "d.Awake", "d.OnEnable", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI",
          "b.OnGUI", "d.OnGUI"},
         {"d.Start", "a.Update", "b.Update", "d.Update", "a.LateUpdate", "b.LateUpdate", "d.LateUpdate",
          "a.OnGUI", "b.OnGUI", "d.OnGUI"}},
        {"activating an object wakes it at once; it starts next frame",
         "Update",
         [](Probe&, Scene&, GameObject*, GameObject* c) { c->SetActive(true); },
         {"a.Update", "c.Awake", "c.OnEnable", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI",
          "b.OnGUI", "c.OnGUI"},
         {"c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate",
          "a.OnGUI", "b.OnGUI", "c.OnGUI"}},
        {"deactivating a later object skips it from then on",
         "Update",
         [](Probe&, Scene&, GameObject* b, GameObject*) { b->SetActive(false); },
         {"a.Update", "b.OnDisable", "a.LateUpdate", "a.OnGUI"},
         {"a.Update", "a.LateUpdate", "a.OnGUI"}},
        {"disabling a later component skips it from then on",
         "LateUpdate",
         [](Probe&, Scene&, GameObject* b, GameObject*) { b->GetComponent<Probe>()->SetEnabled(false); },
         {"a.Update", "b.Update", "a.LateUpdate", "b.OnDisable", "a.OnGUI"},
         {"a.Update", "a.LateUpdate", "a.OnGUI"}},
        {"activating a later object in Start starts it in the same walk",
         "Start",
         [](Probe&, Scene&, GameObject*, GameObject* c) { c->SetActive(true); },
         {},
         {}},
        {"a scene load asked for mid-walk happens at the frame end",
         "Update",
         [](Probe&, Scene&, GameObject*, GameObject*) { tw::SceneManager::LoadScene("Other"); },
         {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI", "a.OnDisable",
          "a.OnDestroy", "b.OnDisable", "b.OnDestroy", "o.Awake", "o.OnEnable"},
         {"o.Start", "o.Update", "o.LateUpdate", "o.OnGUI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting first tears down the scene of the previous case, and the clear that follows
        // drops the OnDisable and OnDestroy entries this writes.
        tw::Engine::Reset();
        j.clear();
        tw::Time::fixedDeltaTime = 10.0f;  // no fixed steps in these frames
        Probe* a = nullptr;
        GameObject *b = nullptr, *inactive = nullptr;
        tw::SceneManager::Register("Other",
                                   [&j](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "o"); });
        Scene& s = LoadScene("S", [&](Scene& scene) {
            a = scene.CreateObject("a")->AddComponent<Probe>(&j, "a");
            b = scene.CreateObject("b");
            b->AddComponent<Probe>(&j, "b");
            inactive = scene.CreateObject("c");
            inactive->AddComponent<Probe>(&j, "c");
            // Switched off while the scene is still being built, so c does not wake until a case
            // activates it.
            inactive->SetActive(false);
        });
        const bool inStart = std::string(c.actIn) == "Start";
        // Start runs once, in the first frame, so a case that acts in Start must not step ahead.
        // The other cases use up that frame here to keep Start entries out of their journals.
        if (!inStart) runner.StepFrame();
        j.clear();
        a->actIn = c.actIn;
        // Set after the extra frame, so that the change happens in the frame being recorded and
        // not in the warm-up one.
        a->act = [&](Probe& self) { c.change(self, s, b, inactive); };
        // After this step the objects a case destroyed are gone, and in the scene load case so are
        // s, a and b. Nothing below may use those pointers.
        runner.StepFrame();
        if (inStart) {
            // The Start case has empty lists in the table and is checked here. c is woken by
            // a.Start, yet its own Start comes after b.Start because c was created later, and it
            // then takes part in the whole frame.
            EXPECT_EQ(j, (Journal{"a.Start", "c.Awake", "c.OnEnable", "b.Start", "c.Start", "a.Update",
                                  "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate",
                                  "a.OnGUI", "b.OnGUI", "c.OnGUI"}));
            continue;
        }
        EXPECT_EQ(j, c.frame);
        j.clear();
        runner.StepFrame();
        EXPECT_EQ(j, c.next);
    }
}

TEST_F(EngineTest, AComponentTakesPartOnlyInThePhasesItUsesAndKeepsItsPlace) {
    Journal& j = journal;
    tw::Time::fixedDeltaTime = 10.0f;  // no fixed steps in these frames
    LoadScene("S", [&](Scene& s) {
        s.CreateObject("first")->AddComponent<UpdateOnly>(&j);
        // The fifty empty objects leave a wide gap between the two that have components. u.Update
        // must still come before p.Update.
        for (int i = 0; i < 50; ++i) s.CreateObject("idle " + std::to_string(i));
        s.CreateObject("second")->AddComponent<Probe>(&j, "p");
    });
    runner.StepFrame();
    // The first frame holds p.Start, so it is dropped to leave a plain frame for the comparison.
    j.clear();
    runner.StepFrame();
    EXPECT_EQ(j, (Journal{"u.Update", "p.Update", "p.LateUpdate", "p.OnGUI"}));
}
