/*
 * Keeps a tree of named objects in step with their transforms and tells the scene when an object's
 * effective activity flips. Activity is cached per object against one shared epoch, so changes to
 * the tree move the epoch on before the scene is notified. Components are held by shared pointer
 * and children by raw pointer, and message sending works on copies of both lists because a called
 * method may change them.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace tw {

bool IsComponentDestroyed(const Component& c) {
    return c.IsDestroyed();
}

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {}

GameObject::~GameObject() = default;

// Starts above the 0 in a new object's activeEpoch_, so its first activity query is worked out
// rather than read from the unset cache.
unsigned long long GameObject::hierarchyEpoch_ = 1;

bool GameObject::WorkOutActiveInHierarchy() const {
    bool active = !destroyed_;
    // Stops at the first inactive object on the way up; one inactive ancestor settles the answer.
    for (const GameObject* o = this; o && active; o = o->parent_)
        if (!o->activeSelf_) active = false;
    activeInHierarchy_ = active;
    activeEpoch_ = hierarchyEpoch_;
    return active;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    // Under an inactive parent only the object's own flag changes: its effective activity stays
    // false, so the scene hears nothing.
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    HierarchyChanged();
    if (!parentActive) return;
    if (active)
        scene_->OnHierarchyActivated(*this);
    else
        scene_->OnHierarchyDeactivated(*this);
}

bool GameObject::IsGoing() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o->destroyPending_ || o->destroyed_) return true;
    return false;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    // Refusing itself and its own descendants keeps the tree free of cycles, which would make the
    // walks along parent_ endless.
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsDescendantOf(this))) return;
    // Read before the parent changes, since afterwards the same local values would give a
    // different world pose.
    const glm::vec3 worldPos = transform.position();
    const glm::quat worldRot = transform.rotation();
    const bool wasActive = activeInHierarchy();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    transform.parent_ = newParent ? &newParent->transform : nullptr;
    HierarchyChanged();
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
    }
    const bool isActive = activeInHierarchy();
    // Moving between two active parents notifies nobody; only a net change counts.
    if (wasActive && !isActive) scene_->OnHierarchyDeactivated(*this);
    if (!wasActive && isActive) scene_->OnHierarchyActivated(*this);
}

GameObject* GameObject::FindChild(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (GameObject* child : children_) {
        if (child->name != head || child->destroyed_) continue;
        if (slash == std::string::npos) return child;
        // For "a/b", each child named "a" is searched for "b"; if the first lacks it, the next
        // sibling named "a" is tried.
        if (GameObject* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* GameObject::FindDescendant(const std::string& n) const {
    for (GameObject* child : children_) {
        if (child->destroyed_) continue;
        if (child->name == n) return child;
        if (GameObject* found = child->FindDescendant(n)) return found;
    }
    return nullptr;
}

void GameObject::AttachComponent(std::shared_ptr<Component> component, unsigned phases, CastTable* casts) {
    component->owner_ = this;
    component->casts_ = casts;
    component->phases_ = phases;
    // The constructor has made its Bind calls by now, so closing the class table lets later
    // objects of the class skip them.
    component->MethodTableComplete();
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->ComponentAdded(ref);
}

void GameObject::CollectComponentsInSubtree(std::vector<std::shared_ptr<Component>>& out) const {
    for (auto& c : components_) out.push_back(c);
    for (GameObject* child : children_) child->CollectComponentsInSubtree(out);
}

int GameObject::SendToSelf(const std::string& method, const std::any& arg) {
    if (!activeInHierarchy()) return 0;
    int receivers = 0;
    const auto snapshot = components_;
    for (auto& c : snapshot) {
        if (c->IsDestroyed() || !c->HasMethod(method)) continue;
        // Counted before the call, so a method that rejects its argument still counts as a
        // receiver.
        ++receivers;
        c->CallMethod(method, arg);
    }
    return receivers;
}

void GameObject::SendMessage(const std::string& method, const std::any& arg, bool requireReceiver) {
    // Holds the object alive, as a receiver may destroy it and name is read afterwards.
    auto keep = shared_from_this();
    if (SendToSelf(method, arg) == 0 && requireReceiver)
        Log::Error("SendMessage " + method + " has no receiver on " + name);
}

int GameObject::BroadcastCount(const std::string& method, const std::any& arg) {
    int receivers = SendToSelf(method, arg);
    std::vector<Handle<GameObject>> kids;
    // Gathered after this object's own methods ran, so children they added are included.
    for (GameObject* k : children_) kids.push_back(k->handle());
    for (auto& h : kids)
        if (GameObject* k = h.get()) receivers += k->BroadcastCount(method, arg);
    return receivers;
}

void GameObject::BroadcastMessage(const std::string& method, const std::any& arg, bool requireReceiver) {
    auto keep = shared_from_this();
    if (BroadcastCount(method, arg) == 0 && requireReceiver)
        Log::Error("BroadcastMessage " + method + " has no receiver on " + name);
}

void GameObject::MarkDontDestroyOnLoad() {
    if (parent_) SetParent(nullptr, true);
    dontDestroyOnLoad_ = true;
}

}  // namespace tw
