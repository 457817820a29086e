/*
 * Keeps subscriptions in a list, each with a handle that tells whether its component still lives
 * and a raw address used just for comparison.
 */
#include "modes/TimerEvent.h"

#include <algorithm>

void TimerEvent::Subscribe(tw::Component& owner, UpdateTimer handler) {
    if (!handler) return;
    entries_.push_back({owner.handle(), &owner, std::move(handler)});
}

void TimerEvent::Unsubscribe(const tw::Component& owner) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->key == &owner) {
            // A reverse iterator's base() lies one element past it, hence the extra step before
            // erasing.
            entries_.erase(std::next(it).base());
            return;
        }
    }
}

void TimerEvent::DropDead() {
    std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
}

bool TimerEvent::HasSubscribers() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return static_cast<bool>(e.owner); });
}

void TimerEvent::Raise(float value) {
    DropDead();
    // A handler may subscribe or unsubscribe; the call list is the one from before the raise.
    const auto calls = entries_;
    // Checked again because an earlier handler in this raise may have destroyed a later
    // subscriber.
    for (const Entry& e : calls)
        if (e.owner) e.handler(value);
}
