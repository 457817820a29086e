#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace tw {

class PhysicsWorld;

// Owns the objects of one loaded scene and runs their callbacks in frame order.
class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // Deferred to the end of the frame; the object's descendants go with it.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    // First active object with that name (a path "a/b" walks children), or null.
    GameObject* Find(const std::string& name) const;
    std::vector<GameObject*> FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::shared_ptr<GameObject>>& Objects() const { return objects_; }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : Candidates<T>())
            if (Eligible(*c, includeInactive)) return ComponentAs<T>(*c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectObjectsOfType(out, includeInactive);
        return out;
    }
    // The same, into a list the caller keeps (emptied first), so a frame need not allocate.
    template <class T>
    void CollectObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (Component* c : Candidates<T>())
            if (Eligible(*c, includeInactive)) out.push_back(ComponentAs<T>(*c));
    }

    PhysicsWorld& physics();

    // While wake is suspended (scene building, copying a template) new components wait; when the
    // last suspension ends every waiting component on an active object wakes in creation order.
    void SuspendWake() { ++wakeSuspended_; }
    void ResumeWake();
    bool WakeSuspended() const { return wakeSuspended_ > 0; }

    // Frame phases, called by the engine loop.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunTimers();
    void RunLateUpdate();
    void RunGUI();
    void RunEndOfFrame();
    void FlushDestroyed();
    void NotifyFocus(bool hasFocus);

    // Tears every object down (OnDisable, OnDestroy) except the ones that survive scene loads:
    // those (with their descendants, in creation order) are handed back for the next scene.
    std::vector<std::shared_ptr<GameObject>> Unload();
    void Adopt(std::shared_ptr<GameObject> survivor);

  private:
    friend class GameObject;
    friend class Component;

    // One list per frame phase, plus the start queue and the components with delayed calls or
    // routines, each in object creation order then component order (the documented order). A
    // walk visits what was in the list when it began plus what is added ahead of it, as a walk
    // over every object would; objects created during the walk wait for the next walk.
    enum ListIndex {
        kListFixed,
        kListUpdate,
        kListLate,
        kListGUI,
        kListStart,
        kListInvokes,
        kListRoutines,
        kListCount
    };
    struct FrameSlot {
        unsigned long long object;
        unsigned long long component;
        Component* c;  // null once taken out; the hole is closed after the walk
        unsigned long long skipWalk;
    };
    struct FrameList {
        std::vector<FrameSlot> slots;
        unsigned long long version = 0;
        unsigned long long walkId = 0;
        unsigned long long currentObject = 0;
        int walking = 0;
        size_t holes = 0;
    };
    void List(Component& c, int which);
    void Unlist(Component& c, int which);
    void UnlistAll(Component& c);
    void ListNew(Component& c);
    void Compact(FrameList& list);
    template <class F>
    void Walk(int which, bool includeNewObjects, F&& f);
    static bool Live(const Component& c);

    void WakePending();
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c, bool stopRoutines);
    void OnHierarchyActivated(GameObject& root);
    void OnHierarchyDeactivated(GameObject& root);
    void ComponentAdded(Component& c);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    template <class F>
    void ForEachLiveComponent(F&& f);

    // Every component that is a T, in object then component order, whatever its state; rebuilt
    // when components come or go. Callers still check each one, as a walk over the objects would.
    struct TypedList {
        unsigned long long version = 0;
        std::vector<Component*> items;
    };
    template <class T>
    const std::vector<Component*>& Candidates() const {
        const size_t slot = CastTable::Slot<T>();
        if (slot >= typed_.size()) typed_.resize(slot + 1);
        TypedList& list = typed_[slot];
        if (list.version != componentsVersion_) {
            list.items.clear();
            for (auto& o : objects_)
                for (auto& c : o->components_)
                    if (ComponentAs<T>(*c)) list.items.push_back(c.get());
            list.version = componentsVersion_;
        }
        return list.items;
    }
    static bool Eligible(const Component& c, bool includeInactive) {
        const GameObject* o = c.owner_;
        return !o->destroyed_ && (includeInactive || o->activeInHierarchy()) && !c.destroyed_;
    }
    void ComponentsChanged() { ++componentsVersion_; }

    std::string name_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<Handle<GameObject>> pendingObjectDestroy_;
    std::vector<Handle<Component>> pendingComponentDestroy_;
    std::unique_ptr<PhysicsWorld> physics_;
    int wakeSuspended_ = 0;
    unsigned long long invokeOrder_ = 0;
    FrameList lists_[kListCount];
    unsigned long long nextObjectSeq_ = 1;
    unsigned long long nextComponentSeq_ = 1;
    unsigned long long nextWalkId_ = 1;
    struct Due {
        std::shared_ptr<Component> component;
        std::string method;
        double due;
        unsigned long long order;
    };
    std::vector<Due> due_;  // kept between frames so a steady frame allocates nothing
    bool unloading_ = false;
    unsigned long long componentsVersion_ = 1;
    mutable std::vector<TypedList> typed_;
};

// RAII wake suspension: build a group of objects, then wake them together.
class WakeBatch {
  public:
    explicit WakeBatch(Scene& scene) : scene_(scene) { scene_.SuspendWake(); }
    ~WakeBatch() { scene_.ResumeWake(); }
    WakeBatch(const WakeBatch&) = delete;
    WakeBatch& operator=(const WakeBatch&) = delete;

  private:
    Scene& scene_;
};

}  // namespace tw
