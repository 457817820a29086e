#pragma once
#include <memory>

namespace tw {

// Non-owning reference to an object or component. Reads as empty once the target is destroyed.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    explicit Handle(std::weak_ptr<T> target) : target_(std::move(target)), raw_(target_.lock().get()) {}
    template <class U>
    Handle(const Handle<U>& other) : target_(other.Weak()), raw_(other.Raw()) {}

    // Read once per frame or more: a look at the count, not a lock (targets live on one thread).
    T* get() const {
        if (!raw_ || target_.expired() || raw_->IsDestroyed()) return nullptr;
        return raw_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        target_.reset();
        raw_ = nullptr;
    }
    const std::weak_ptr<T>& Weak() const { return target_; }
    // The target's address whether or not it still exists; get() for use.
    T* Raw() const { return raw_; }

  private:
    std::weak_ptr<T> target_;
    T* raw_ = nullptr;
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
