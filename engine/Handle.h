#pragma once
#include <memory>

namespace tw {

// Non-owning reference to an object or component. Reads as empty once the target is destroyed.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    explicit Handle(std::weak_ptr<T> target) : target_(std::move(target)) {}
    template <class U>
    Handle(const Handle<U>& other) : target_(other.Weak()) {}

    T* get() const {
        auto p = target_.lock();
        if (!p || p->IsDestroyed()) return nullptr;
        return p.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { target_.reset(); }
    const std::weak_ptr<T>& Weak() const { return target_; }

  private:
    std::weak_ptr<T> target_;
};

// Process-wide handle: keeps its target alive (so its fields stay readable after the target's
// scene has gone) and tells whether the target is still live in a scene.
template <class T>
class SharedHandle {
  public:
    SharedHandle() = default;
    SharedHandle(std::nullptr_t) {}
    explicit SharedHandle(std::shared_ptr<T> target) : target_(std::move(target)) {}

    T* get() const { return target_.get(); }
    T* operator->() const { return target_.get(); }
    T& operator*() const { return *target_; }
    // True while a target is held at all (live or with its scene gone).
    bool HasValue() const { return target_ != nullptr; }
    // True when the target exists and has not been destroyed with its scene.
    bool IsAlive() const { return target_ && !target_->IsDestroyed(); }
    explicit operator bool() const { return IsAlive(); }
    void reset() { target_.reset(); }

  private:
    std::shared_ptr<T> target_;
};

}  // namespace tw
