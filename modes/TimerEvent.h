#pragma once
#include <functional>
#include <vector>

#include "engine/Component.h"

// Handler type of the time pickups' event: the seconds a pickup gives.
using UpdateTimer = std::function<void(float value)>;

// A multicast event whose subscribers are components: a subscriber that has been destroyed is
// skipped and dropped, so a handler never outlives its component.
class TimerEvent {
  public:
    void Subscribe(tw::Component& owner, UpdateTimer handler);
    // Removes the owner's most recent subscription, if any.
    void Unsubscribe(const tw::Component& owner);
    bool HasSubscribers() const;
    // Calls every live subscriber in subscription order; with none it does nothing.
    void Raise(float value);
    void Clear() { entries_.clear(); }

  private:
    struct Entry {
        tw::Handle<tw::Component> owner;
        const tw::Component* key;
        UpdateTimer handler;
    };
    void DropDead();
    std::vector<Entry> entries_;
};
