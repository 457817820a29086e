/*
 * Runs timed changes of positions, scales, colours and plain values. Each Tween function turns its
 * request into a begin and an apply callback and adds them to the TweenRunner on the object,
 * creating the runner if needed. The runner's Update advances the clock of each entry and applies
 * the eased progress. The g_owners table leads from an id to its runner, so it must change
 * together with the running_ lists.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/ResetRegistry.h"
#include "engine/Time.h"
#include "engine/ui/Widget.h"

namespace tw {
namespace {
// Starts at 1, so 0 isn't handed out as an id.
TweenId g_nextId = 1;
std::unordered_map<TweenId, Handle<TweenRunner>> g_owners;

void ResetTweens() {
    g_owners.clear();
    g_nextId = 1;
}

TweenRunner& RunnerOn(GameObject& object) {
    if (TweenRunner* r = object.GetComponent<TweenRunner>()) return *r;
    return *object.AddComponent<TweenRunner>();
}
}  // namespace

// A t that isn't finite counts as finished. At t = 0.5 the curves give Linear 0.5, InQuad 0.25,
// OutQuad 0.75, InOutQuad 0.5, OutCubic 0.875 and OutBack about 1.088.
float EaseValue(Ease ease, float t) {
    t = std::clamp(std::isfinite(t) ? t : 1.0f, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

TweenId TweenRunner::Add(float seconds, TweenOptions options, std::function<void()> begin,
                         std::function<void(float)> apply) {
    const TweenId id = g_nextId++;
    // Negative or non-finite times become 0, which makes the tween jump to its end on the first
    // update after its delay.
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    if (!std::isfinite(options.delay) || options.delay < 0.0f) options.delay = 0.0f;
    running_.push_back({id, seconds, 0.0f, std::move(options), std::move(begin), std::move(apply), false});
    g_owners[id] = HandleAs<TweenRunner>();
    return id;
}

bool TweenRunner::Remove(TweenId id) {
    auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.id == id; });
    if (it == running_.end()) return false;
    running_.erase(it);
    g_owners.erase(id);
    return true;
}

bool TweenRunner::Has(TweenId id) const {
    return std::any_of(running_.begin(), running_.end(), [&](const Running& r) { return r.id == id; });
}

// Drops the table entries too, so Cancel and IsRunning find nothing for these ids. No completion
// callback runs.
void TweenRunner::OnDestroy() {
    for (auto& r : running_) g_owners.erase(r.id);
    running_.clear();
}

void TweenRunner::Update() {
    if (running_.empty()) return;
    // Completion callbacks wait until the walk is over, so they can add or cancel tweens without
    // shifting entries under the loop. By then their own tween is already gone from running_ and
    // g_owners.
    std::vector<std::function<void()>> finished;
    // Index walk: an apply step may cancel tweens of this object.
    for (size_t i = 0; i < running_.size();) {
        Running& r = running_[i];
        const float dt = r.options.realTime ? Time::unscaledDeltaTime : Time::deltaTime;
        r.elapsed += dt;
        if (r.elapsed < r.options.delay) {
            ++i;
            continue;
        }
        // Runs once, after the delay and before the first apply, so the start value is the one at
        // that moment.
        if (!r.begun) {
            r.begun = true;
            if (r.begin) r.begin();
        }
        // Elapsed time includes the delay: with a delay of 0.5, a length of 2 and 1.5 elapsed, t
        // is 0.5. The zero test avoids a division by 0.
        const float t = r.seconds <= 0.0f ? 1.0f : std::min(1.0f, (r.elapsed - r.options.delay) / r.seconds);
        const TweenId id = r.id;
        // A copy, because the step may cancel its own tween and so destroy the stored function
        // while it is running.
        auto apply = r.apply;
        if (apply) apply(EaseValue(r.options.ease, t));
        // The index stays put here, since the entry that followed has moved into this slot and
        // still needs its update.
        if (i >= running_.size() || running_[i].id != id) continue;  // cancelled by its own step
        if (t >= 1.0f) {
            if (running_[i].options.onComplete) finished.push_back(std::move(running_[i].options.onComplete));
            g_owners.erase(id);
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (auto& done : finished) done();
}

TweenId Tween::Move(GameObject& object, glm::vec3 to, float seconds, TweenOptions options) {
    // Both callbacks share this value: begin refreshes it when the delay ends, and apply reads it.
    // A tween delayed until another one finishes thus starts where that one left the object.
    auto from = std::make_shared<glm::vec3>(object.transform.localPosition);
    Handle<GameObject> target = object.handle();
    return RunnerOn(object).Add(
        seconds, std::move(options), [from, target] { *from = target->transform.localPosition; },
        [from, target, to](float e) { target->transform.localPosition = glm::mix(*from, to, e); });
}

TweenId Tween::Scale(GameObject& object, glm::vec3 to, float seconds, TweenOptions options) {
    auto from = std::make_shared<glm::vec3>(object.transform.localScale);
    Handle<GameObject> target = object.handle();
    return RunnerOn(object).Add(
        seconds, std::move(options), [from, target] { *from = target->transform.localScale; },
        [from, target, to](float e) { target->transform.localScale = glm::mix(*from, to, e); });
}

TweenId Tween::MoveWidget(Widget& widget, glm::vec2 to, float seconds, TweenOptions options) {
    auto from = std::make_shared<glm::vec2>(widget.anchoredPosition);
    Handle<Widget> target = widget.HandleAs<Widget>();
    return RunnerOn(widget.gameObject())
        .Add(
            seconds, std::move(options),
            [from, target] {
                // The runner belongs to the object, not the widget. If the handle gives null, the
                // steps do nothing, but the tween still runs to its end and completes.
                if (Widget* w = target.get()) *from = w->anchoredPosition;
            },
            [from, target, to](float e) {
                if (Widget* w = target.get()) w->anchoredPosition = glm::mix(*from, to, e);
            });
}

TweenId Tween::Fade(Widget& widget, float alpha, float seconds, TweenOptions options) {
    auto from = std::make_shared<float>(widget.color.a);
    Handle<Widget> target = widget.HandleAs<Widget>();
    return RunnerOn(widget.gameObject())
        .Add(
            seconds, std::move(options),
            [from, target] {
                if (Widget* w = target.get()) *from = w->color.a;
            },
            [from, target, alpha](float e) {
                if (Widget* w = target.get()) w->color.a = *from + (alpha - *from) * e;
            });
}

TweenId Tween::Value(GameObject& host, float from, float to, float seconds, std::function<void(float)> apply,
                     TweenOptions options) {
    // Needs no begin callback because `from` is fixed by the caller; from 10 to 20, e = 0.25 gives
    // 12.5. An empty apply still keeps time and completes.
    return RunnerOn(host).Add(seconds, std::move(options), nullptr,
                              [from, to, apply = std::move(apply)](float e) {
                                  if (apply) apply(from + (to - from) * e);
                              });
}

bool Tween::Cancel(TweenId id) {
    auto it = g_owners.find(id);
    if (it == g_owners.end()) return false;
    TweenRunner* runner = it->second.get();
    // The runner has gone, so its leftover table entry is removed here.
    if (!runner) {
        g_owners.erase(it);
        return false;
    }
    return runner->Remove(id);
}

void Tween::CancelAll(GameObject& object) {
    if (TweenRunner* r = object.GetComponent<TweenRunner>()) {
        // The ids leave the table before the list that holds them is cleared. No completion
        // callback runs.
        for (auto& running : r->running_) g_owners.erase(running.id);
        r->running_.clear();
    }
}

bool Tween::IsRunning(TweenId id) {
    auto it = g_owners.find(id);
    if (it == g_owners.end()) return false;
    TweenRunner* runner = it->second.get();
    return runner && runner->Has(id);
}

TW_REGISTER_RESET(ResetTweens);

}  // namespace tw
