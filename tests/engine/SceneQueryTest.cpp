#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "EngineFixture.h"

using tw::GameObject;
using tw::Scene;

namespace {
// A second polymorphic base, so the component part of an object does not start where the object
// does, and casts to it have to move the pointer.
class Tagged {
  public:
    virtual ~Tagged() = default;
    int tag = 0;
};
class Mover : public tw::Component {
  public:
    int id = 0;
};
class FastMover : public Mover {};
// Answers queries for Mover, FastMover and Tagged alike. Tagged is not a Component, so the queries
// must also work for a class outside that hierarchy.
class TaggedMover : public Tagged, public FastMover {};
class Other : public tw::Component {};

// What the queries must give: a walk over every object with dynamic_cast, as they always did.
template <class T>
std::vector<T*> ByWalk(const Scene& s, bool includeInactive) {
    // Results come in object order, then in component order within an object. An object appears
    // more than once if several of its components match.
    std::vector<T*> out;
    for (auto& o : s.Objects()) {
        if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (auto& c : o->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    }
    return out;
}
// Gives one entry per object, null where nothing matches, so the list lines up by index with the
// one from GetOnEach. Inactive objects are kept, unlike in ByWalk's default-style active search.
template <class T>
std::vector<T*> FirstOnEach(const Scene& s) {
    std::vector<T*> out;
    for (auto& o : s.Objects()) {
        T* t = nullptr;
        for (auto& c : o->components())
            if (auto* d = dynamic_cast<T*>(c.get()); d && !c->IsDestroyed()) {
                t = d;
                break;
            }
        out.push_back(t);
    }
    return out;
}
template <class T>
std::vector<T*> GetOnEach(const Scene& s) {
    std::vector<T*> out;
    for (auto& o : s.Objects()) out.push_back(o->GetComponent<T>());
    return out;
}
}  // namespace

// Components found by class, on an object or across the scene, stay what a full walk with
// dynamic_cast finds through every kind of change, including casts across a second base class.
TEST_F(EngineTest, ComponentQueriesByClassMatchAFullWalkThroughSceneChanges) {
    GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    Scene& s = LoadScene("S", [&](Scene& scene) {
        a = scene.CreateObject("a");
        b = scene.CreateObject("b");
        c = scene.CreateObject("c", b);
        a->AddComponent<Mover>()->id = 1;
        b->AddComponent<TaggedMover>()->id = 2;
        b->AddComponent<Other>();
        c->AddComponent<FastMover>()->id = 3;
    });
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Later entries rely on earlier ones: b is used until it is destroyed, and from then on only a
    // and the scene are touched. The second entry tests ordering: the Movers start as ids 1, 2, 3,
    // and adding id 4 to a must give 1, 4, 2, 3, not the order of creation.
    const std::vector<Step> steps = {
        {"as built", [] {}},
        {"a component added to an earlier object comes in object order",
         [&] { a->AddComponent<TaggedMover>()->id = 4; }},
        {"a new object's components come last", [&] { s.CreateObject("d")->AddComponent<FastMover>(); }},
        {"a destroyed component goes at the end of the frame",
         [&] {
             // Removes id 2, which leaves a's TaggedMover with id 4 as the one Tagged in the
             // scene. The loop after the steps depends on that.
             s.Destroy(b->GetComponent<TaggedMover>());
             runner.StepFrame();
         }},
        {"an inactive parent hides its child's", [&] { b->SetActive(false); }},
        {"and shows it again", [&] { b->SetActive(true); }},
        {"a destroyed object takes its children's with it",
         [&] {
             s.Destroy(b);
             runner.StepFrame();
         }},
        {"a component added during a frame",
         [&] {
             // No frame is stepped after these additions, so the queries must find them at once.
             s.CreateObject("e")->AddComponent<Mover>();
             a->AddComponent<Other>();
         }},
    };
    for (const Step& step : steps) {
        step.change();
        SCOPED_TRACE(step.what);
        for (bool inactive : {false, true}) {
            EXPECT_EQ(s.FindObjectsOfType<Mover>(inactive), ByWalk<Mover>(s, inactive));
            EXPECT_EQ(s.FindObjectsOfType<FastMover>(inactive), ByWalk<FastMover>(s, inactive));
            EXPECT_EQ(s.FindObjectsOfType<Tagged>(inactive), ByWalk<Tagged>(s, inactive));
            EXPECT_EQ(s.FindObjectsOfType<Other>(inactive), ByWalk<Other>(s, inactive));
            const auto movers = ByWalk<Mover>(s, inactive);
            EXPECT_EQ(s.FindObjectOfType<Mover>(inactive), movers.empty() ? nullptr : movers.front());
            // Starts with a stale entry to show that CollectObjectsOfType replaces what the vector
            // held. If it appended, the leading null would remain and the comparison would fail.
            std::vector<Tagged*> kept{nullptr};
            s.CollectObjectsOfType(kept, inactive);
            EXPECT_EQ(kept, ByWalk<Tagged>(s, inactive));
        }
        EXPECT_EQ(GetOnEach<Mover>(s), FirstOnEach<Mover>(s));
        EXPECT_EQ(GetOnEach<Tagged>(s), FirstOnEach<Tagged>(s));
        EXPECT_EQ(GetOnEach<TaggedMover>(s), FirstOnEach<TaggedMover>(s));
        EXPECT_EQ(GetOnEach<tw::Component>(s), FirstOnEach<tw::Component>(s));
    }
    // A cast across to the second base lands on the right part of the right object.
    for (Tagged* t : s.FindObjectsOfType<Tagged>(true)) {
        // Writes through the pointer before casting it back, so a pointer that was not moved to
        // the Tagged part would damage other data in the object instead of passing unnoticed.
        t->tag = 7;
        EXPECT_EQ(dynamic_cast<TaggedMover*>(t)->id, 4);
    }
}

namespace {
glm::mat4 LocalMatrix(const tw::Transform& t) {
    return glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
           glm::scale(glm::mat4(1.0f), t.localScale);
}
// The world matrix built up from the root every time.
glm::mat4 WorldMatrix(const tw::Transform& t) {
    return t.parent() ? WorldMatrix(*t.parent()) * LocalMatrix(t) : LocalMatrix(t);
}
glm::quat WorldRotation(const tw::Transform& t) {
    return t.parent() ? WorldRotation(*t.parent()) * t.localRotation : t.localRotation;
}

// root > mid > leaf, and another root beside them.
struct Chain {
    GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr;
    tw::SceneBuilder Builder() {
        return [this](Scene& scene) {
            root = scene.CreateObject("root");
            mid = scene.CreateObject("mid", root);
            leaf = scene.CreateObject("leaf", mid);
            other = scene.CreateObject("other");
        };
    }
};
}  // namespace

// The world pose is kept between reads; it must follow every way the local values and the
// hierarchy can change (fields written directly, a parent or grandparent moved, a new parent),
// exactly as working it out afresh would, also when first read in a steady scope.
TEST_F(EngineTest, WorldPosesFollowEveryLocalAndHierarchyChangeExactly) {
    Chain chain;
    LoadScene("S", chain.Builder());
    auto& [root, mid, leaf, other] = chain;
    root->transform.localPosition = {1, 0, 2};
    mid->transform.localPosition = {0, 1, 3};
    leaf->transform.localPosition = {0.5f, 0, 0};
    other->transform.localPosition = {-4, 0, 1};
    other->transform.SetYawDegrees(45.0f);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"as placed", [] {}},
        {"the leaf's position written", [&] { leaf->transform.localPosition.z += 1.25f; }},
        {"the middle turned", [&] { mid->transform.localRotation = tw::Transform::YawRotation(30.0f); }},
        {"the root scaled",
         [&] {
             root->transform.localScale = {2, 1, 0.5f};
         }},
        {"the root moved through its world position",
         [&] {
             root->transform.SetPosition({3, 0, -1});
         }},
        {"the leaf given a new parent, keeping its place", [&] { leaf->SetParent(other, true); }},
        {"the new parent turned", [&] { other->transform.SetYawDegrees(-60.0f); }},
        {"the leaf set in world terms",
         [&] {
             leaf->transform.SetPosition({2, 0, 2});
             leaf->transform.SetRotation(tw::Transform::YawRotation(10.0f));
         }},
        {"the leaf made a root", [&] { leaf->SetParent(nullptr, false); }},
        {"a quarter turn written back and forth",
         [&] {
             root->transform.localRotation = tw::Transform::YawRotation(90.0f);
             (void)mid->transform.position();
             root->transform.localRotation = tw::Transform::YawRotation(0.0f);
         }},
    };
    const glm::vec3 probe(0.3f, -0.2f, 1.7f);
    for (const Step& step : steps) {
        step.change();
        SCOPED_TRACE(step.what);
        {
            // The first reads after the change, in a steady scope (children first, so that each
            // parent is checked for one child and then taken as it stands for the next).
            const tw::Transform::SteadyScope steady;
            for (GameObject* o : {leaf, mid, root, other}) {
                EXPECT_EQ(o->transform.LocalToWorld(), WorldMatrix(o->transform)) << o->name << ", steady";
                EXPECT_EQ(o->transform.rotation(), WorldRotation(o->transform)) << o->name << ", steady";
            }
        }
        for (GameObject* o : {root, mid, leaf, other}) {
            const tw::Transform& t = o->transform;
            const glm::mat4 world = WorldMatrix(t);
            for (int pass = 0; pass < 2; ++pass) {  // the second read comes from what was kept
                EXPECT_EQ(t.LocalToWorld(), world) << o->name;
                EXPECT_EQ(t.rotation(), WorldRotation(t)) << o->name;
                EXPECT_EQ(t.position(),
                          t.parent() ? glm::vec3(WorldMatrix(*t.parent()) * glm::vec4(t.localPosition, 1.0f))
                                     : t.localPosition)
                    << o->name;
                EXPECT_EQ(t.TransformPoint(probe), glm::vec3(world * glm::vec4(probe, 1.0f))) << o->name;
                EXPECT_EQ(t.InverseTransformPoint(probe),
                          glm::vec3(glm::inverse(world) * glm::vec4(probe, 1.0f)))
                    << o->name;
            }
        }
    }
}

// Each object keeps its activeInHierarchy answer until the hierarchy changes somewhere; it must
// follow every change of activity, parent and destruction, as a walk up the parents would.
TEST_F(EngineTest, ActiveInHierarchyFollowsEveryActivityParentAndDestroyChange) {
    Chain chain;
    LoadScene("S", chain.Builder());
    auto& [root, mid, leaf, other] = chain;
    // Held here so that they can still be asked once destroyed.
    const std::shared_ptr<GameObject> keep[] = {mid->shared_from_this(), leaf->shared_from_this()};
    auto walk = [](const GameObject* o) {
        for (const GameObject* g = o; g; g = g->parent())
            if (!g->activeSelf()) return false;
        return !o->IsDestroyed();
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"as made", [] {}},
        {"the root switched off", [&] { root->SetActive(false); }},
        {"the leaf moved under an active root", [&] { leaf->SetParent(other); }},
        {"the leaf moved back under the inactive root", [&] { leaf->SetParent(mid); }},
        {"the root switched on, the middle off",
         [&] {
             root->SetActive(true);
             mid->SetActive(false);
         }},
        {"the middle made a root of its own", [&] { mid->SetParent(nullptr); }},
        {"the middle switched on", [&] { mid->SetActive(true); }},
        {"the other object switched off and on in one go",
         [&] {
             other->SetActive(false);
             other->SetActive(true);
         }},
        {"the middle destroyed with the leaf",
         [&] {
             tw::SceneManager::ActiveScene()->Destroy(mid);
             runner.StepFrame();
         }},
    };
    for (const Step& step : steps) {
        step.change();
        SCOPED_TRACE(step.what);
        for (GameObject* o : {root, mid, leaf, other})
            for (int pass = 0; pass < 2; ++pass)  // the second answer comes from what was kept
                EXPECT_EQ(o->activeInHierarchy(), walk(o)) << o->name;
    }
}
