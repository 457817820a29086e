/*
 * Wraps a coroutine in a move-only owner and lets it record in its promise why it is suspended.
 * Awaiting a wait struct fills in the wait fields and returns control to whoever resumed the
 * coroutine; awaiting another Routine links the parent and child promises instead. Nothing here
 * resumes a handle: that is left to the scheduler that reads those fields.
 */
#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace tw {

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Child };

// A routine is a coroutine run by its component's scheduler: co_await one of the waits below.
class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0.0;
        long long frame = 0;
        std::coroutine_handle<promise_type> child;
        std::coroutine_handle<promise_type> parent;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // The body does not start until the first resume, so calling a coroutine runs none of its
        // code.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Stopping here keeps the finished frame alive, so done() can still be asked; the frame
        // must then be freed with destroy().
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        // Without this check a self-move would destroy its own coroutine.
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    // Hands over ownership: the caller becomes responsible for the frame and this Routine is left
    // empty.
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it as a child; the parent resumes when the child ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        void await_suspend(Handle parent) noexcept {
            parent.promise().wait = WaitKind::Child;
            parent.promise().child = child;
            child.promise().parent = parent;
        }
        void await_resume() const noexcept {}
    };
    // Takes the handle out of the temporary, whose destructor would otherwise destroy the child at
    // the end of the co_await expression.
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

  private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
    void await_resume() const noexcept {}
};

struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace tw
