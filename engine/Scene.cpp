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
        for (auto& survivor : survivors)
            if (!survivor->parent_) DestroyNow(*survivor);
    }
}

PhysicsWorld& Scene::physics() {
    if (!physics_) physics_ = std::make_unique<PhysicsWorld>();
    return *physics_;
}

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, name);
    GameObject* raw = object.get();
    objects_.push_back(std::move(object));
    if (parent) raw->SetParent(parent, false);
    return raw;
}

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
    if (c.enabled_ && !c.enabledCalled_ && !c.GoingBeforeStart() && c.owner_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

void Scene::DeactivateComponent(Component& c, bool stopRoutines) {
    if (stopRoutines) c.StopAllCoroutines();
    if (c.enabledCalled_) {
        auto keep = c.shared_from_this();
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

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
    std::vector<std::shared_ptr<Component>> comps;
    root.CollectComponentsInSubtree(comps);
    for (auto& c : comps) DeactivateComponent(*c, true);
}

void Scene::ComponentAdded(Component& c) {
    if (WakeSuspended() || !c.owner_->activeInHierarchy()) return;
    ActivateComponent(c);
}

template <class F>
void Scene::ForEachLiveComponent(F&& f) {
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

void Scene::RunStarts() {
    ForEachLiveComponent([](Component& c) {
        if (!c.started_) {
            c.started_ = true;
            c.Start();
        }
    });
}

void Scene::RunFixedUpdate() {
    ForEachLiveComponent([](Component& c) {
        if (c.started_) c.FixedUpdate();
    });
}

void Scene::RunUpdate() {
    RunStarts();
    ForEachLiveComponent([](Component& c) {
        if (c.started_) c.Update();
    });
}

void Scene::RunTimers() {
    struct Due {
        std::shared_ptr<Component> component;
        std::string method;
        double due;
        unsigned long long order;
    };
    std::vector<Due> due;
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_) continue;
        for (auto& c : o->components_)
            for (auto& inv : c->invokes_)
                if (Time::time + 1e-9 >= inv.due) due.push_back({c, inv.method, inv.due, inv.order});
    }
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& d : due) {
        Component& c = *d.component;
        if (c.destroyed_ || c.GoingBeforeStart()) continue;
        auto it = std::find_if(c.invokes_.begin(), c.invokes_.end(),
                               [&](const Component::PendingInvoke& p) { return p.order == d.order; });
        if (it == c.invokes_.end()) continue;  // cancelled by an earlier call this frame
        if (it->repeat > 0.0f) {
            it->due += it->repeat;
            it->order = invokeOrder_++;
        } else {
            c.invokes_.erase(it);
        }
        c.CallMethod(d.method);
    }

    for (size_t i = 0; i < objects_.size(); ++i) {
        std::shared_ptr<GameObject> o = objects_[i];
        if (o->destroyed_) continue;
        for (size_t j = 0; j < o->components_.size(); ++j) {
            std::shared_ptr<Component> c = o->components_[j];
            if (!c->destroyed_ && !c->routines_.empty() && !c->GoingBeforeStart()) c->TickRoutines(false);
        }
    }
}

void Scene::RunLateUpdate() {
    ForEachLiveComponent([](Component& c) {
        if (c.started_) c.LateUpdate();
    });
}

void Scene::RunGUI() {
    ForEachLiveComponent([](Component& c) { c.OnGUI(); });
}

void Scene::RunEndOfFrame() {
    for (size_t i = 0; i < objects_.size(); ++i) {
        std::shared_ptr<GameObject> o = objects_[i];
        if (o->destroyed_) continue;
        for (size_t j = 0; j < o->components_.size(); ++j) {
            std::shared_ptr<Component> c = o->components_[j];
            if (!c->destroyed_ && !c->routines_.empty() && !c->GoingBeforeStart()) c->TickRoutines(true);
        }
    }
}

void Scene::NotifyFocus(bool hasFocus) {
    ForEachLiveComponent([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Scene::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    auto keep = c.shared_from_this();
    DeactivateComponent(c, false);
    if (c.awoken_) c.OnDestroy();
    c.destroyed_ = true;
    c.DestroyRoutines();
    c.invokes_.clear();
    if (GameObject* o = c.owner_) {
        c.keepOwner_ = o->shared_from_this();
        auto& list = o->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; }),
                   list.end());
    }
}

void Scene::DestroyNow(GameObject& object) {
    if (object.destroyed_) return;
    auto keep = object.shared_from_this();
    std::vector<std::shared_ptr<GameObject>> subtree{keep};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (GameObject* child : subtree[i]->children_) subtree.push_back(child->shared_from_this());

    for (auto& o : subtree)
        for (auto& c : o->components_) DeactivateComponent(*c, false);
    for (auto& o : subtree) {
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            c->DestroyRoutines();
            c->invokes_.clear();
        }
    }
    if (object.parent_) {
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
    }
    for (auto& o : subtree) {
        o->destroyed_ = true;
        // Components outliving the object (held by a process-wide handle) keep it readable.
        auto components = std::move(o->components_);
        o->components_.clear();
        for (auto& c : components) c->keepOwner_ = o;
    }
    for (auto& o : subtree) {
        if (o.get() != &object) o->children_.clear();
    }
    object.children_.clear();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                   objects_.end());
}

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
    pendingObjectDestroy_.clear();
    pendingComponentDestroy_.clear();
    physics_.reset();
    return survivors;
}

void Scene::Adopt(std::shared_ptr<GameObject> survivor) {
    survivor->scene_ = this;
    objects_.push_back(std::move(survivor));
}

}  // namespace tw
