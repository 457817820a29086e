#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Handle.h"
#include "engine/MethodArg.h"
#include "engine/MethodTable.h"
#include "engine/Routine.h"

namespace tw {

class GameObject;
class Transform;
class Collider;

using RoutineId = int;

// The frame phases a component takes part in; a component sits in a phase's list only if its
// class overrides that callback (worked out when it is added to an object).
enum PhaseBits : unsigned {
    kPhaseFixedUpdate = 1u << 0,
    kPhaseUpdate = 1u << 1,
    kPhaseLateUpdate = 1u << 2,
    kPhaseGUI = 1u << 3,
    kPhaseAll = 0xFu,
};

// What casting a component of one class to another class gives, learnt on the first ask. A
// component's own class is known when it is added to its object, and within objects of one class
// a base sits at the same place every time, so the first dynamic_cast answers for every later
// object. These are facts about classes, not game state: nothing to reset.
class CastTable {
  public:
    static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN;
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN + 1;

    template <class D>
    static CastTable& Of() {
        static CastTable table;
        return table;
    }
    // A number of its own for each class asked about.
    template <class T>
    static size_t Slot() {
        static const size_t slot = NextSlot();
        return slot;
    }
    std::ptrdiff_t Find(size_t slot) const { return slot < offsets_.size() ? offsets_[slot] : kUnknown; }
    void Learn(size_t slot, std::ptrdiff_t offset) {
        if (slot >= offsets_.size()) offsets_.resize(slot + 1, kUnknown);
        offsets_[slot] = offset;
    }

  private:
    static size_t NextSlot();
    std::vector<std::ptrdiff_t> offsets_;
};

// Base of every behaviour. Public fields are filled in by scene builders; behaviour hangs on the
// virtual callbacks below, called by the scene in the documented frame order.
class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    bool HasGameObject() const { return owner_ != nullptr; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }
    // Destroyed before it ever started (in Awake, say, as a later duplicate of a single-instance
    // object does): such a component gets no OnEnable, Start or later callback, and its
    // routines and delayed calls never run.
    bool GoingBeforeStart() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnGUI() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Delayed calls by method name, on game time.
    void Invoke(const std::string& method, float delaySeconds);
    void InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& method) const;

    // Routines run until their first wait at once, then resume from the scene's frame.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();
    int RunningCoroutines() const { return static_cast<int>(routines_.size()); }

    // Methods by name: the same table serves delayed calls, messages and button bindings.
    // A call whose argument does not fit the parameter logs an error (naming the object and the
    // method) and calls nothing. False when there is no such method.
    bool HasMethod(const std::string& name) const;
    bool CallMethod(const std::string& name, const std::any& arg = {});
    // Whether arg would fit the named method's parameter; an error line says why not.
    bool CheckCall(const std::string& name, const std::any& arg, std::string* error = nullptr) const;
    // "object 'name' (component)" for error lines.
    std::string Describe() const;
    std::vector<std::string> MethodNames() const;

    template <class T>
    T* GetComponent() const;
    // This component as a T, or null: dynamic_cast's answer, without its cost after the first time.
    template <class T>
    T* As() {
        if (!casts_) return dynamic_cast<T*>(this);
        const size_t slot = CastTable::Slot<T>();
        std::ptrdiff_t offset = casts_->Find(slot);
        if (offset == CastTable::kUnknown) {
            T* t = dynamic_cast<T*>(this);
            offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(this) : CastTable::kNone;
            casts_->Learn(slot, offset);
        }
        return offset == CastTable::kNone ? nullptr
                                          : reinterpret_cast<T*>(reinterpret_cast<char*>(this) + offset);
    }

    Handle<Component> handle() { return Handle<Component>(weak_from_this()); }
    template <class T>
    Handle<T> HandleAs() {
        return Handle<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(shared_from_this())));
    }
    template <class T>
    std::shared_ptr<T> SharedAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

  protected:
    // Names a method for calls by name. Called in the constructor; the names go into one table
    // per class, built by the first object (later objects only pick the table up).
    template <class C>
    void Bind(const std::string& name, void (C::*method)()) {
        if (!UseTable(MethodTable::Of<C>())) return;
        methods_->Add(name, {[method](Component& self, const std::any&) {
                                 (static_cast<C&>(self).*method)();
                                 return true;
                             },
                             nullptr, ""});
    }
    template <class C, class A>
    void Bind(const std::string& name, void (C::*method)(A)) {
        if (!UseTable(MethodTable::Of<C>())) return;
        methods_->Add(name, {[method](Component& self, const std::any& arg) {
                                 bool ok = false;
                                 auto value = ArgAs<std::decay_t<A>>(arg, &ok);
                                 if (!ok) return false;
                                 (static_cast<C&>(self).*method)(std::move(value));
                                 return true;
                             },
                             &ArgFits<std::decay_t<A>>, ParamTypeName<A>()});
    }
    // A name answered by this object alone (not by its class).
    void BindFunction(const std::string& name, std::function<void(const std::any&)> fn);

  private:
    friend class GameObject;
    friend class Scene;

    struct PendingInvoke {
        std::string method;
        double due;
        float repeat;
        unsigned long long order;
    };
    struct RoutineSlot {
        RoutineId id;
        Routine::Handle root;
    };

    Routine::Handle ActiveLeaf(Routine::Handle root) const;
    // Resumes routines whose wait is over; endOfFrame selects the end-of-frame waits.
    void TickRoutines(bool endOfFrame);
    void DestroyRoutines();

    GameObject* owner_ = nullptr;
    CastTable* casts_ = nullptr;  // of this component's own class
    std::shared_ptr<GameObject> keepOwner_;
    unsigned phases_ = kPhaseAll;
    unsigned listed_ = 0;         // lists of the owner's scene this component is in (Scene::ListBits)
    unsigned long long seq_ = 0;  // place among the components of its scene, in creation order  // set once
                                  // destroyed, so late readers never dangle
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    // Returns false when the class table is already built (nothing to add).
    bool UseTable(MethodTable& table) {
        table.LinkBase(methods_);
        methods_ = &table;
        return !table.complete();
    }
    void MethodTableComplete() {
        if (methods_) methods_->MarkComplete();
    }

    MethodTable* methods_ = nullptr;
    std::unique_ptr<std::unordered_map<std::string, std::function<void(const std::any&)>>> ownMethods_;
    std::vector<PendingInvoke> invokes_;
    std::vector<RoutineSlot> routines_;
    RoutineId nextRoutineId_ = 1;
};

}  // namespace tw

#include "engine/GameObject.h"

namespace tw {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* ComponentAs(Component& c) {
    return c.As<T>();
}
template <class T>
CastTable* CastTableOf() {
    return &CastTable::Of<T>();
}
}  // namespace tw
