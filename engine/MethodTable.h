#pragma once
#include <any>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/MethodArg.h"

namespace tw {

class Component;

// The names one component class answers to (delayed calls, messages, button bindings). One
// table per class, filled by the first object's constructor and shared by every later one; a
// class's table falls back to its base class's table for names it does not bind itself.
class MethodTable {
  public:
    struct Entry {
        // False when the argument does not fit the parameter (nothing is called then).
        std::function<bool(Component&, const std::any&)> call;
        bool (*accepts)(const std::any&) = nullptr;  // null: takes no argument, ignores any
        std::string argType;                         // readable parameter type, for errors
    };

    template <class C>
    static MethodTable& Of() {
        static MethodTable table;
        return table;
    }

    const Entry* Find(const std::string& name) const {
        for (const MethodTable* t = this; t; t = t->base_) {
            auto it = t->entries_.find(name);
            if (it != t->entries_.end()) return &it->second;
        }
        return nullptr;
    }
    void Add(const std::string& name, Entry entry) { entries_.emplace(name, std::move(entry)); }
    // Every name of this class and its bases, sorted.
    std::vector<std::string> Names() const;

    // The first object of a class links its table to the table its base class constructor
    // left on the object; the link is the same for every object of the class.
    void LinkBase(const MethodTable* base) {
        if (!linked_) {
            base_ = base == this ? nullptr : base;
            linked_ = true;
        }
    }
    bool complete() const { return complete_; }
    // Called once the first object's constructors have all run.
    void MarkComplete() {
        for (MethodTable* t = this; t && !t->complete_; t = const_cast<MethodTable*>(t->base_))
            t->complete_ = true;
    }

  private:
    std::unordered_map<std::string, Entry> entries_;
    const MethodTable* base_ = nullptr;
    bool linked_ = false;
    bool complete_ = false;
};

// Readable names of argument types in error lines.
std::string ArgTypeName(const std::type_info& type);
template <class A>
std::string ParamTypeName() {
    using T = std::decay_t<A>;
    if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else
        return ArgTypeName(typeid(T));
}

template <class A>
bool ArgFits(const std::any& arg) {
    bool ok = false;
    (void)ArgAs<A>(arg, &ok);
    return ok;
}

}  // namespace tw
