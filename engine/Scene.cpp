/*
 * Runs the objects and components of one scene: it creates them, wakes them, calls their frame
 * methods and tears them down. objects_ owns the objects in creation order, while one sorted list
 * per phase holds raw pointers to the components that take part in it, so a phase skips everything
 * else. Walk visits such a list and copes with callbacks that add or remove entries. Destroy only
 * queues a request and FlushDestroyed carries it out. At the end Unload hands over the surviving
 * objects, which another scene takes in through Adopt.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace tw {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Survivors that no later scene adopts go down with this one.
    if (!unloading_) {
        auto survivors = Unload();
        // Roots only: DestroyNow takes the whole subtree, and a child keeps its parent_ link, so
        // it is skipped here.
        for (auto& survivor : survivors)
            if (!survivor->parent_) DestroyNow(*survivor);
    }
}

PhysicsWorld& Scene::physics() {
    // Built on first use. Unload drops it, so a call after that would build a fresh world.
    if (!physics_) physics_ = std::make_unique<PhysicsWorld>();
    return *physics_;
}

// seq_ grows with each object, so objects_ and the frame lists sorted by it both follow creation
// order. The returned pointer does not own the object.
GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, name);
    GameObject* raw = object.get();
    raw->seq_ = nextObjectSeq_++;
    objects_.push_back(std::move(object));
    if (parent) raw->SetParent(parent, false);
    return raw;
}

// The pending flag makes a second call do nothing. The queue holds a handle, which FlushDestroyed
// resolves and skips if it gives null.
void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyed_ || object->destroyPending_) return;
    object->destroyPending_ = true;
    pendingObjectDestroy_.push_back(object->handle());
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroyed_ || component->destroyPending_) return;
    component->destroyPending_ = true;
    pendingComponentDestroy_.push_back(component->handle());
}

// For "A/B/C" the head is "A" and FindChild gets "B/C". The head may match any active object, not
// just a root, and when one match lacks the child the search goes on to the next object of that
// name.
GameObject* Scene::Find(const std::string& name) const {
    const auto slash = name.find('/');
    const std::string head = name.substr(0, slash);
    for (auto& o : objects_) {
        if (o->destroyed_ || !o->activeInHierarchy() || o->name != head) continue;
        if (slash == std::string::npos) return o.get();
        if (GameObject* found = o->FindChild(name.substr(slash + 1))) return found;
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->parent_) out.push_back(o.get());
    return out;
}

namespace {
// Orders by object number first and component number second: (3, 9) comes before (4, 1).
template <class Slot>
bool SlotBefore(const Slot& s, unsigned long long object, unsigned long long component) {
    return s.object != object ? s.object < object : s.component < component;
}
}  // namespace

// The bit in listed_ keeps a component from entering the same list twice.
void Scene::List(Component& c, int which) {
    const unsigned bit = 1u << which;
    if ((c.listed_ & bit) || c.destroyed_ || !c.owner_) return;
    c.listed_ |= bit;
    FrameList& list = lists_[which];
    // A component added to the object being visited is stamped with the running walk's id, so that
    // walk passes over it; later walks have other ids and visit it.
    const FrameSlot slot{c.owner_->seq_, c.seq_, &c,
                         list.walking && c.owner_->seq_ == list.currentObject ? list.walkId : 0};
    if (list.slots.empty() || SlotBefore(list.slots.back(), slot.object, slot.component)) {
        list.slots.push_back(slot);
    } else {
        // A component unlisted and listed again during a walk still has a hole with the same key.
        // lower_bound puts the new slot before that hole, so Unlist finds the live slot first.
        auto at = std::lower_bound(
            list.slots.begin(), list.slots.end(), slot,
            [](const FrameSlot& a, const FrameSlot& b) { return SlotBefore(a, b.object, b.component); });
        list.slots.insert(at, slot);
    }
    // Tells a running Walk that its index may no longer point at the slot it was visiting.
    ++list.version;
}

// Finds the slot by the numbers it was listed under, so neither seq_ may change while a component
// is listed. The slot becomes a hole, which shifts no index, and Compact removes it at once unless
// a walk is running.
void Scene::Unlist(Component& c, int which) {
    const unsigned bit = 1u << which;
    if (!(c.listed_ & bit)) return;
    c.listed_ &= ~bit;
    FrameList& list = lists_[which];
    const unsigned long long object = c.owner_->seq_;
    auto at = std::lower_bound(list.slots.begin(), list.slots.end(), 0,
                               [&](const FrameSlot& a, int) { return SlotBefore(a, object, c.seq_); });
    if (at != list.slots.end() && at->c == &c) {
        at->c = nullptr;
        ++list.holes;
        Compact(list);
    }
}

void Scene::UnlistAll(Component& c) {
    for (int i = 0; i < kListCount; ++i) Unlist(c, i);
}

// The component number must be set before List, which sorts by it. Delayed calls, routines and a
// Start still owed are listed too, because an adopted component can arrive with them.
void Scene::ListNew(Component& c) {
    c.seq_ = nextComponentSeq_++;
    c.listed_ = 0;
    for (int i = kListFixed; i <= kListGUI; ++i)
        if (c.phases_ & (1u << i)) List(c, i);
    if (!c.invokes_.empty()) List(c, kListInvokes);
    if (!c.routines_.empty()) List(c, kListRoutines);
    if (c.enabledCalled_ && !c.started_) List(c, kListStart);
}

// Erasing moves slots, so it waits until no walk is on the list; the outermost walk calls this
// again as it ends.
void Scene::Compact(FrameList& list) {
    if (list.walking || list.holes == 0) return;
    list.slots.erase(
        std::remove_if(list.slots.begin(), list.slots.end(), [](const FrameSlot& s) { return !s.c; }),
        list.slots.end());
    list.holes = 0;
    ++list.version;
}

// enabled_ alone is not enough: enabledCalled_ says that the component was really activated.
// started_ is left for the callers to check.
bool Scene::Live(const Component& c) {
    const GameObject* o = c.owner_;
    return !c.destroyed_ && c.enabled_ && c.enabledCalled_ && !o->destroyed_ && o->activeInHierarchy() &&
           !c.GoingBeforeStart();
}

// Objects created during the walk get numbers at or above objectBound and are left out unless
// includeNewObjects is set. The outer walk's id and current object are saved because a callback
// may walk the same list again.
template <class F>
void Scene::Walk(int which, bool includeNewObjects, F&& f) {
    FrameList& list = lists_[which];
    if (list.slots.empty()) return;
    const unsigned long long objectBound = includeNewObjects ? ~0ull : nextObjectSeq_;
    const unsigned long long outerWalk = list.walkId, outerObject = list.currentObject;
    list.walkId = nextWalkId_++;
    ++list.walking;
    size_t i = 0;
    while (i < list.slots.size()) {
        // A copy, because the callback may insert into the vector and move its storage.
        const FrameSlot slot = list.slots[i];
        const unsigned long long version = list.version;
        if (slot.c && slot.object < objectBound && slot.skipWalk != list.walkId) {
            list.currentObject = slot.object;
            f(*slot.c);
        }
        if (list.version == version) {
            ++i;
        } else {  // something was added: carry on after this slot, wherever it is now
            // Example: with (1,1), (2,2), (3,5), the callback for (2,2) at index 1 adds (1,6). Now
            // (2,2) sits at index 2, and a plain ++i would call it twice; upper_bound gives 3, the
            // slot of (3,5).
            i = static_cast<size_t>(std::upper_bound(list.slots.begin(), list.slots.end(), slot,
                                                     [](const FrameSlot& a, const FrameSlot& b) {
                                                         return SlotBefore(a, b.object, b.component);
                                                     }) -
                                    list.slots.begin());
        }
    }
    --list.walking;
    list.walkId = outerWalk;
    list.currentObject = outerObject;
    Compact(list);
}

// Suspensions nest: only the resume that brings the count to zero wakes what was held back.
void Scene::ResumeWake() {
    if (wakeSuspended_ > 0 && --wakeSuspended_ == 0) WakePending();
}

void Scene::ActivateComponent(Component& c) {
    if (c.destroyed_) return;
    auto keep = c.shared_from_this();
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Tested after Awake, which may have disabled the component or its object.
    if (c.enabled_ && !c.enabledCalled_ && !c.GoingBeforeStart() && c.owner_->activeInHierarchy()) {
        // Set before OnEnable, so a nested activation does not call it twice and a nested
        // deactivation is matched by OnDisable.
        c.enabledCalled_ = true;
        if (!c.started_) List(c, kListStart);
        c.OnEnable();
    }
}

// Destruction passes false for stopRoutines, since it calls DestroyRoutines itself later.
void Scene::DeactivateComponent(Component& c, bool stopRoutines) {
    if (stopRoutines) c.StopAllCoroutines();
    if (c.enabledCalled_) {
        auto keep = c.shared_from_this();
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

// Sizes are read again on each pass, so objects and components added by an Awake or OnEnable are
// woken in the same sweep.
void Scene::WakePending() {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        auto keep = objects_[i];
        for (size_t j = 0; j < o->components_.size(); ++j) {
            Component& c = *o->components_[j];
            if (!c.awoken_ || (c.enabled_ && !c.enabledCalled_)) ActivateComponent(c);
            if (!o->activeInHierarchy()) break;
        }
    }
}

// Goes level by level, parents before their children. While waking is suspended nothing is lost:
// WakePending later looks through all objects.
void Scene::OnHierarchyActivated(GameObject& root) {
    if (WakeSuspended()) return;
    auto keep = root.shared_from_this();
    std::vector<GameObject*> order{&root};
    for (size_t i = 0; i < order.size(); ++i)
        for (GameObject* child : order[i]->children_) order.push_back(child);
    for (GameObject* o : order) {
        for (size_t j = 0; j < o->components_.size(); ++j) {
            if (!o->activeInHierarchy()) break;
            ActivateComponent(*o->components_[j]);
        }
    }
}

void Scene::OnHierarchyDeactivated(GameObject& root) {
    // Collected first, so an OnDisable that changes the hierarchy does not disturb the loop.
    std::vector<std::shared_ptr<Component>> comps;
    root.CollectComponentsInSubtree(comps);
    for (auto& c : comps) DeactivateComponent(*c, true);
}

void Scene::ComponentAdded(Component& c) {
    ComponentsChanged();
    // Must come before ActivateComponent: it clears listed_ and sets the number that the Start
    // entry is sorted by.
    ListNew(c);
    if (WakeSuspended() || !c.owner_->activeInHierarchy()) return;
    ActivateComponent(c);
}

template <class F>
void Scene::ForEachLiveComponent(F&& f) {
    // The counts are taken up front, so what a callback appends is not visited in this round.
    const size_t objectCount = objects_.size();
    for (size_t i = 0; i < objectCount && i < objects_.size(); ++i) {
        std::shared_ptr<GameObject> o = objects_[i];
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        const size_t componentCount = o->components_.size();
        for (size_t j = 0; j < componentCount && j < o->components_.size(); ++j) {
            std::shared_ptr<Component> c = o->components_[j];
            if (c->destroyed_ || !c->enabled_ || !c->enabledCalled_ || c->GoingBeforeStart()) continue;
            f(*c);
            if (o->destroyed_ || !o->activeInHierarchy()) break;
        }
    }
}

// A Start that activates a component on a later, already existing object gets it started in this
// same walk; one on the same or an earlier object waits for the next.
void Scene::RunStarts() {
    Walk(kListStart, false, [this](Component& c) {
        const bool start = !c.started_ && Live(c);
        Unlist(c, kListStart);  // what cannot start now is queued again when next enabled
        if (start) {
            c.started_ = true;
            c.Start();
        }
    });
}

void Scene::RunFixedUpdate() {
    Walk(kListFixed, false, [](Component& c) {
        if (c.started_ && Live(c)) c.FixedUpdate();
    });
}

void Scene::RunUpdate() {
    // Starts run first, so a component started here also gets its Update in this frame.
    RunStarts();
    Walk(kListUpdate, false, [](Component& c) {
        if (c.started_ && Live(c)) c.Update();
    });
}

// Delayed calls come first, then routines. Due calls are copied out before any runs, because a
// called method may change invokes_.
void Scene::RunTimers() {
    due_.clear();
    FrameList& invokes = lists_[kListInvokes];
    ++invokes.walking;  // Unlist below leaves holes only
    for (size_t i = 0; i < invokes.slots.size(); ++i) {
        Component* c = invokes.slots[i].c;
        if (!c) continue;
        if (c->invokes_.empty()) {
            Unlist(*c, kListInvokes);
            continue;
        }
        if (c->owner_->destroyed_) continue;
        for (auto& inv : c->invokes_)
            if (Time::time + 1e-9 >= inv.due)
                due_.push_back({c->shared_from_this(), inv.method, inv.due, inv.order});
    }
    --invokes.walking;
    Compact(invokes);
    if (!due_.empty()) {
        auto due = std::move(due_);  // a delayed call may run a frame of its own (never re-entered today)
        due_.clear();
        std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (auto& d : due) {
            Component& c = *d.component;
            if (c.destroyed_ || c.GoingBeforeStart()) continue;
            // order identifies the call; positions in invokes_ may have shifted since the copy was
            // made.
            auto it = std::find_if(c.invokes_.begin(), c.invokes_.end(),
                                   [&](const Component::PendingInvoke& p) { return p.order == d.order; });
            if (it == c.invokes_.end()) continue;  // cancelled by an earlier call this frame
            if (it->repeat > 0.0f) {
                // Counts from the due time, not from now, so lateness does not add up: due 1.0,
                // repeat 0.5, run at 1.2, next due 1.5. This is finished before CallMethod, which
                // may change invokes_ and invalidate the iterator.
                it->due += it->repeat;
                it->order = invokeOrder_++;
            } else {
                c.invokes_.erase(it);
            }
            c.CallMethod(d.method);
        }
        due.clear();
        // Gives the buffer back so its capacity is reused, unless a nested run has put something
        // in due_.
        if (due_.empty()) due_ = std::move(due);
    }

    Walk(kListRoutines, true, [this](Component& c) {
        if (c.routines_.empty()) {
            Unlist(c, kListRoutines);
            return;
        }
        // enabled_ is not checked, so routines of a disabled component keep running; deactivating
        // its object is what stops them.
        if (!c.destroyed_ && !c.owner_->destroyed_ && !c.GoingBeforeStart()) c.TickRoutines(false);
    });
}

void Scene::RunLateUpdate() {
    Walk(kListLate, false, [](Component& c) {
        if (c.started_ && Live(c)) c.LateUpdate();
    });
}

void Scene::RunGUI() {
    Walk(kListGUI, false, [](Component& c) {
        // Unlike the update phases, this does not wait for Start.
        if (Live(c)) c.OnGUI();
    });
}

// Second routine pass of the frame. Emptied components are only skipped here; RunTimers unlists
// them.
void Scene::RunEndOfFrame() {
    Walk(kListRoutines, true, [](Component& c) {
        if (!c.destroyed_ && !c.owner_->destroyed_ && !c.routines_.empty() && !c.GoingBeforeStart())
            c.TickRoutines(true);
    });
}

void Scene::NotifyFocus(bool hasFocus) {
    ForEachLiveComponent([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Scene::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    ComponentsChanged();
    auto keep = c.shared_from_this();
    DeactivateComponent(c, false);
    if (c.awoken_) c.OnDestroy();
    // After the callbacks, so that entries they added go too, and before the component can be
    // freed, because the slots hold raw pointers.
    UnlistAll(c);
    c.destroyed_ = true;
    c.DestroyRoutines();
    c.invokes_.clear();
    if (GameObject* o = c.owner_) {
        // Keeps the owner readable for as long as someone still holds the component.
        c.keepOwner_ = o->shared_from_this();
        auto& list = o->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; }),
                   list.end());
    }
    ComponentsChanged();
}

void Scene::DestroyNow(GameObject& object) {
    if (object.destroyed_) return;
    auto keep = object.shared_from_this();
    std::vector<std::shared_ptr<GameObject>> subtree{keep};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (GameObject* child : subtree[i]->children_) subtree.push_back(child->shared_from_this());

    // Every OnDisable in the subtree runs before the first OnDestroy.
    for (auto& o : subtree)
        for (auto& c : o->components_) DeactivateComponent(*c, false);
    for (auto& o : subtree) {
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            if (c->awoken_) c->OnDestroy();
            UnlistAll(*c);
            c->destroyed_ = true;
            c->DestroyRoutines();
            c->invokes_.clear();
        }
    }
    if (object.parent_) {
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
        object.transform.parent_ = nullptr;
    }
    for (auto& o : subtree) {
        o->destroyed_ = true;
        // Components outliving the object (held by a process-wide handle) keep it readable.
        auto components = std::move(o->components_);
        // The object must let go of its components before they hold it through keepOwner_, or the
        // two would keep each other alive.
        o->components_.clear();
        for (auto& c : components) c->keepOwner_ = o;
    }
    GameObject::HierarchyChanged();
    for (auto& o : subtree) {
        if (o.get() != &object) o->children_.clear();
    }
    object.children_.clear();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                   objects_.end());
    ComponentsChanged();
}

// Callbacks may queue more destruction, so each batch is moved out first and the loop repeats
// until both queues stay empty.
void Scene::FlushDestroyed() {
    while (!pendingComponentDestroy_.empty() || !pendingObjectDestroy_.empty()) {
        auto components = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& h : components)
            if (Component* c = h.get()) DestroyComponentNow(*c);
        auto objects = std::move(pendingObjectDestroy_);
        pendingObjectDestroy_.clear();
        for (auto& h : objects)
            if (GameObject* o = h.get()) DestroyNow(*o);
    }
}

std::vector<std::shared_ptr<GameObject>> Scene::Unload() {
    unloading_ = true;
    // Only the root's flag counts: a child marked dontDestroyOnLoad_ under an unmarked root is
    // destroyed with it.
    auto survives = [](const GameObject& o) {
        const GameObject* root = &o;
        while (root->parent_) root = root->parent_;
        return root->dontDestroyOnLoad_ && !root->destroyPending_ && !root->destroyed_;
    };
    // Survivors and their descendants, in creation order; holding them here keeps the children
    // (referenced only through their parents) alive while the scene lets go of them.
    std::vector<std::shared_ptr<GameObject>> survivors;
    std::vector<std::shared_ptr<GameObject>> roots;
    for (auto& o : objects_) {
        if (o->destroyed_) continue;
        if (survives(*o))
            survivors.push_back(o);
        else if (!o->parent_)
            roots.push_back(o);
    }
    for (auto& r : roots) DestroyNow(*r);
    objects_.clear();
    ComponentsChanged();
    // What is still listed belongs to survivors. Their bits are cleared so that they hold no claim
    // on these lists when Adopt lists them anew.
    for (FrameList& list : lists_) {
        for (FrameSlot& slot : list.slots)
            if (slot.c) slot.c->listed_ = 0;
        list.slots.clear();
        list.holes = 0;
    }
    pendingObjectDestroy_.clear();
    pendingComponentDestroy_.clear();
    // Dropped after the destroy callbacks, which may still ask for physics().
    physics_.reset();
    return survivors;
}

// Takes one object and leaves its parent links alone, so children need their own call. Passing
// survivors in Unload's order keeps their creation order. The object's number is set before
// ListNew, which sorts by it.
void Scene::Adopt(std::shared_ptr<GameObject> survivor) {
    survivor->scene_ = this;
    survivor->seq_ = nextObjectSeq_++;
    for (auto& c : survivor->components_) ListNew(*c);
    objects_.push_back(std::move(survivor));
    ComponentsChanged();
}

}  // namespace tw
