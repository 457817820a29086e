/*
 * Implements the component side of enabling, delayed calls, coroutines and calls by method name.
 * Delayed calls and routines are queued on the component, which lists itself with its owner's
 * scene when there is work to visit. A routine is a chain of coroutine frames linked from parent
 * to child, and only the innermost frame is resumed. Stopping a routine just sets its id to 0;
 * TickRoutines frees the frames once its pass over the routines is over.
 */
#include "engine/Component.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace tw {
namespace {

// The links live in the promises, so the whole chain is gathered before the first frame is
// destroyed. Destruction then runs from the innermost child out to the root.
void DestroyChain(Routine::Handle root) {
    std::vector<Routine::Handle> chain;
    for (Routine::Handle h = root; h;
         h = h.promise().wait == WaitKind::Child ? h.promise().child : Routine::Handle{})
        chain.push_back(h);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}

// Resumes h and keeps going through child starts and child ends until something waits.
// Returns true when the whole chain (up to its root) has finished.
bool Drive(Routine::Handle h) {
    while (true) {
        // Cleared first so that a reason left from the previous suspension is not taken for a new
        // one. A suspension that sets no reason stays None, which Ready accepts at the next normal
        // tick.
        h.promise().wait = WaitKind::None;
        h.resume();
        if (h.done()) {
            Routine::Handle parent = h.promise().parent;
            // The finished root is left undestroyed; the caller that gets true must destroy it.
            if (!parent) return true;
            // The link is dropped before the child's frame goes, so the parent never holds a
            // handle to a destroyed frame. The parent then resumes in the same call.
            parent.promise().child = {};
            h.destroy();
            h = parent;
            continue;
        }
        if (h.promise().wait == WaitKind::Child) {
            h = h.promise().child;
            continue;
        }
        return false;
    }
}

bool Ready(const Routine::promise_type& p, bool endOfFrame) {
    switch (p.wait) {
        case WaitKind::GameTime:
            // The small tolerance absorbs rounding in the summed clock: with until at 1.0 and time
            // at 0.9999999999, the wait counts as over.
            return !endOfFrame && Time::time + 1e-9 >= p.until;
        case WaitKind::RealTime:
            return !endOfFrame && Time::unscaledTime + 1e-9 >= p.until;
        case WaitKind::NextFrame:
            // Strictly greater: a wait stored with frame 10 ends at frame 11, never within frame
            // 10.
            return !endOfFrame && Time::frameCount > p.frame;
        case WaitKind::EndOfFrame:
            return endOfFrame;
        case WaitKind::None:
            return !endOfFrame;
        case WaitKind::Child:
            return false;
    }
    return false;
}

}  // namespace

// One counter serves all classes, so a slot number means the same target class in every CastTable.
size_t CastTable::NextSlot() {
    static size_t next = 0;
    return next++;
}

// Suspended frames are held by raw handles, so nothing else frees them when the component goes.
Component::~Component() {
    DestroyRoutines();
}

Transform& Component::transform() const {
    return owner_->transform;
}

bool Component::GoingBeforeStart() const {
    return !started_ && (destroyed_ || destroyPending_ || (owner_ && owner_->IsGoing()));
}

// enabledCalled_ is set just before SetEnabled calls OnEnable and cleared just before OnDisable,
// so this can be true inside the first and is false inside the second.
bool Component::isActiveAndEnabled() const {
    return owner_ && !destroyed_ && enabled_ && enabledCalled_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // Before Awake, or while the object is inactive, only the flag changes and neither callback
    // runs here.
    if (!owner_ || !awoken_ || !owner_->activeInHierarchy()) return;
    // A callback may drop the last outside reference; this one keeps the component alive until the
    // method returns. It requires that a shared_ptr already owns the component.
    auto keep = shared_from_this();
    if (enabled && !enabledCalled_) {
        if (GoingBeforeStart()) return;
        // Set before the callback, so an OnEnable that disables its own component still gets the
        // matching OnDisable.
        enabledCalled_ = true;
        if (!started_) owner_->scene().List(*this, Scene::kListStart);
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

void Component::Invoke(const std::string& method, float delaySeconds) {
    InvokeRepeating(method, delaySeconds, 0.0f);
}

void Component::InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds) {
    if (destroyed_ || GoingBeforeStart()) return;
    std::string error;
    // Checked with an empty argument when scheduling, so an unknown name or a method that needs an
    // argument is reported now and nothing is queued.
    if (!CheckCall(method, std::any{}, &error)) {
        Log::Error("Trying to Invoke method: " + method + " couldn't be called: " + error);
        return;
    }
    // Negative delays count as zero: a delay of -2 at time 5 is due at 5. The order number comes
    // from the scene's counter, so calls from different components share one sequence. Queuing the
    // same method twice keeps both entries.
    invokes_.push_back({method, Time::time + std::max(0.0f, delaySeconds), std::max(0.0f, repeatSeconds),
                        owner_ ? owner_->scene().invokeOrder_++ : 0});
    if (owner_) owner_->scene().List(*this, Scene::kListInvokes);
}

void Component::CancelInvoke() {
    invokes_.clear();
}

// Removes every pending entry with this name, not just the first.
void Component::CancelInvoke(const std::string& method) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const PendingInvoke& p) { return p.method == method; }),
                   invokes_.end());
}

bool Component::IsInvoking() const {
    return !invokes_.empty();
}

bool Component::IsInvoking(const std::string& method) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const PendingInvoke& p) { return p.method == method; });
}

// Takes over the frame, so each path out must either destroy it or store it in routines_. Ids
// start at 1, which leaves 0 free to mean both a refused start and a stopped slot.
RoutineId Component::StartCoroutine(Routine routine) {
    Routine::Handle root = routine.Release();
    if (!root || destroyed_ || GoingBeforeStart()) {
        if (root) root.destroy();
        return 0;
    }
    if (owner_ && !owner_->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner_->name +
                   "' is inactive!");
        root.destroy();
        return 0;
    }
    // The id is taken before the routine runs, since its body may start others: the outer one gets
    // 1, the nested one 2, though the nested slot may be stored first.
    const RoutineId id = nextRoutineId_++;
    // A routine that ends without waiting is never stored; its id is still non-zero but matches no
    // slot.
    if (Drive(root)) {
        root.destroy();
        return id;
    }
    routines_.push_back({id, root});
    if (owner_) owner_->scene().List(*this, Scene::kListRoutines);
    return id;
}

void Component::StopCoroutine(RoutineId id) {
    for (auto& slot : routines_)
        if (slot.id == id) slot.id = 0;  // reaped after the current tick; never destroy a running frame
}

void Component::StopAllCoroutines() {
    // Marked slots still count in RunningCoroutines until they are reaped.
    for (auto& slot : routines_) slot.id = 0;
}

Routine::Handle Component::ActiveLeaf(Routine::Handle root) const {
    Routine::Handle h = root;
    while (h.promise().wait == WaitKind::Child && h.promise().child) h = h.promise().child;
    return h;
}

void Component::TickRoutines(bool endOfFrame) {
    if (routines_.empty()) return;
    auto keep = shared_from_this();
    // Routines started during the pass are appended past this count and wait for a later tick,
    // having already run to their first wait. Indexes are used because such an append can
    // reallocate the vector.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        if (destroyed_) break;
        if (routines_[i].id == 0) continue;
        Routine::Handle leaf = ActiveLeaf(routines_[i].root);
        if (!Ready(leaf.promise(), endOfFrame)) continue;
        if (Drive(leaf)) {
            // Drive has already destroyed the finished children, so only the root frame is left.
            // Emptying the handle keeps the reaping loop from destroying it again.
            routines_[i].root.destroy();
            routines_[i].root = {};
            routines_[i].id = 0;
        }
    }
    // Reap stopped and finished routines.
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->id == 0) {
            if (it->root) DestroyChain(it->root);
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

// Destroys frames at once, whatever their id, so each must be suspended; calling this from inside
// one of these routines would destroy a running frame.
void Component::DestroyRoutines() {
    for (auto& slot : routines_)
        if (slot.root) DestroyChain(slot.root);
    routines_.clear();
}

bool Component::HasMethod(const std::string& name) const {
    return (methods_ && methods_->Find(name)) || (ownMethods_ && ownMethods_->count(name));
}

// Binding a name again replaces the earlier function. CallMethod looks here first, so such a name
// also hides a class method of the same name.
void Component::BindFunction(const std::string& name, std::function<void(const std::any&)> fn) {
    if (!ownMethods_)
        ownMethods_ =
            std::make_unique<std::unordered_map<std::string, std::function<void(const std::any&)>>>();
    (*ownMethods_)[name] = std::move(fn);
}

std::string Component::Describe() const {
    std::string what = "object '" + (owner_ ? owner_->name : std::string("(none)")) + "'";
    return what;
}

bool Component::CheckCall(const std::string& name, const std::any& arg, std::string* error) const {
    // Per-object functions receive the raw std::any, so every argument passes this check.
    if (ownMethods_ && ownMethods_->count(name)) return true;
    const MethodTable::Entry* entry = methods_ ? methods_->Find(name) : nullptr;
    if (!entry) {
        if (error) *error = Describe() + " has no method '" + name + "'";
        return false;
    }
    // Methods bound without a parameter have no accepts function; they take any argument and
    // ignore it.
    if (entry->accepts && !entry->accepts(arg)) {
        if (error)
            *error = Describe() + ": method '" + name + "' takes " + entry->argType + ", not " +
                     (arg.has_value() ? ArgTypeName(arg.type()) : std::string("no argument"));
        return false;
    }
    return true;
}

bool Component::CallMethod(const std::string& name, const std::any& arg) {
    if (ownMethods_) {
        auto it = ownMethods_->find(name);
        if (it != ownMethods_->end()) {
            auto fn = it->second;  // the call may rebind names
            fn(arg);
            return true;
        }
    }
    const MethodTable::Entry* entry = methods_ ? methods_->Find(name) : nullptr;
    if (!entry) return false;
    // A false result means the argument did not fit. CheckCall is then run only to word the error,
    // and the method still returns true because the name exists.
    if (!entry->call(*this, arg)) {
        std::string error;
        CheckCall(name, arg, &error);
        Log::Error(error);
    }
    return true;
}

std::vector<std::string> Component::MethodNames() const {
    std::vector<std::string> names = methods_ ? methods_->Names() : std::vector<std::string>{};
    if (ownMethods_)
        for (auto& [n, _] : *ownMethods_) names.push_back(n);
    // std::unique drops only neighbouring duplicates, so the sort must come first. A name bound
    // both on the class and on the object is listed once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> MethodTable::Names() const {
    std::vector<std::string> names;
    // Walks from the class to its bases, so a name bound at several levels is gathered more than
    // once and reduced to one below.
    for (const MethodTable* t = this; t; t = t->base_)
        for (auto& [n, _] : t->entries_) names.push_back(n);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string ArgTypeName(const std::type_info& type) {
    if (type == typeid(int)) return "int";
    if (type == typeid(float)) return "float";
    if (type == typeid(double)) return "double";
    if (type == typeid(bool)) return "bool";
    if (type == typeid(long)) return "long";
    if (type == typeid(std::string)) return "string";
    if (type == typeid(const char*)) return "string";
    if (type == typeid(void)) return "no argument";
    // Other types fall back to the compiler's own name for them, which may not be readable.
    return type.name();
}

}  // namespace tw
