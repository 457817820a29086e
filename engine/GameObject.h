#pragma once
#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Handle.h"
#include "engine/Transform.h"

namespace tw {

class Component;
class CastTable;
class Scene;
bool IsComponentDestroyed(const Component& c);
// c as a T, or null (Component::As; defined with Component).
template <class T>
T* ComponentAs(Component& c);
template <class T>
CastTable* CastTableOf();

// A named thing in a scene with a transform, a place in the hierarchy and components.
// Created only through Scene::CreateObject; owned by its scene.
class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    Transform transform{*this};

    Scene& scene() const { return *scene_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const {
        return activeEpoch_ == hierarchyEpoch_ ? activeInHierarchy_ : WorkOutActiveInHierarchy();
    }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }
    // Destroyed, or to be destroyed at the end of this frame (itself or an ancestor).
    bool IsGoing() const;
    bool CompareTag(const std::string& t) const { return tag == t; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    bool IsDescendantOf(const GameObject* ancestor) const;
    // Direct child by name, or a path of names separated by '/'.
    GameObject* FindChild(const std::string& path) const;
    // Any descendant by name (depth first).
    GameObject* FindDescendant(const std::string& name) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component), PhasesOf<T>(), CastTableOf<T>());
        return raw;
    }
    // The frame phases whose callbacks T overrides.
    template <class T>
    static constexpr unsigned PhasesOf();
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(*c); t && !IsComponentDestroyed(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(*c); t && !IsComponentDestroyed(*c)) out.push_back(t);
        return out;
    }
    // The first T on this object for which pred(T&) holds, or null; builds no list.
    template <class T, class Pred>
    T* FindComponent(Pred&& pred) const {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (T* t = ComponentAs<T>(c); t && !IsComponentDestroyed(c) && pred(*t)) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Calls the named method on every component of this object (and, for Broadcast, of its
    // descendants). With requireReceiver, a call that finds no receiver logs an error.
    void SendMessage(const std::string& method, const std::any& arg = {}, bool requireReceiver = true);
    void BroadcastMessage(const std::string& method, const std::any& arg = {}, bool requireReceiver = true);

    Handle<GameObject> handle() { return Handle<GameObject>(weak_from_this()); }

    // Survives scene loads (root objects only; a child is re-rooted).
    void MarkDontDestroyOnLoad();
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

  private:
    friend class Scene;
    friend class Component;

    void AttachComponent(std::shared_ptr<Component> component, unsigned phases, CastTable* casts);
    void CollectComponentsInSubtree(std::vector<std::shared_ptr<Component>>& out) const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (GameObject* child : children_) child->CollectInChildren<T>(out, includeInactive);
    }
    int SendToSelf(const std::string& method, const std::any& arg);
    bool WorkOutActiveInHierarchy() const;
    // Any change of an object's own activity, parent or destruction moves this on, which makes
    // every kept activeInHierarchy answer stale (never reset: an old epoch must never match).
    static void HierarchyChanged() { ++hierarchyEpoch_; }
    static unsigned long long hierarchyEpoch_;
    int BroadcastCount(const std::string& method, const std::any& arg);

    Scene* scene_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    bool dontDestroyOnLoad_ = false;
    unsigned long long seq_ = 0;                  // place among the objects of its scene, in creation order
    mutable unsigned long long activeEpoch_ = 0;  // the epoch activeInHierarchy_ was worked out in
    mutable bool activeInHierarchy_ = false;
};

}  // namespace tw

#include "engine/Component.h"

namespace tw {
// A callback counts as used unless the class leaves Component's own in place.
#define TW_PHASE_IF_OVERRIDDEN(T, name, bit) \
    (requires { requires std::is_same_v<decltype(&T::name), void (Component::*)()>; } ? 0u : unsigned(bit))
template <class T>
constexpr unsigned GameObject::PhasesOf() {
    return TW_PHASE_IF_OVERRIDDEN(T, FixedUpdate, kPhaseFixedUpdate) |
           TW_PHASE_IF_OVERRIDDEN(T, Update, kPhaseUpdate) |
           TW_PHASE_IF_OVERRIDDEN(T, LateUpdate, kPhaseLateUpdate) |
           TW_PHASE_IF_OVERRIDDEN(T, OnGUI, kPhaseGUI);
}
#undef TW_PHASE_IF_OVERRIDDEN
}  // namespace tw
