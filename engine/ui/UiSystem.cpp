/*
 * Flattens the active widgets under the root canvases into one drawing list, and walks that list
 * backwards to find what lies under a finger. A press is remembered per finger in a map shared by
 * all scenes, so the release goes to the widget that took the press, wherever the finger has
 * moved. Reset empties that map and is registered with the reset registry.
 */
#include "engine/ui/UiSystem.h"
#include "engine/ResetRegistry.h"

#include <algorithm>
#include <map>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/HitTestFilter.h"
#include "engine/ui/Widget.h"

namespace tw {
namespace {
std::map<int, Handle<Widget>> g_pressed;  // finger -> widget that took the press

// The widget's own test, then every filter its object carries.
bool Hits(const Widget& w, glm::vec2 p) {
    if (!w.HitTest(p)) return false;
    // Filters can only narrow the result: one active filter that refuses the point is enough, and
    // disabled filters are ignored.
    for (const auto& c : w.gameObject().components()) {
        const auto* filter = dynamic_cast<const HitTestFilter*>(c.get());
        if (filter && c->isActiveAndEnabled() && !filter->IsRaycastLocationValid(p)) return false;
    }
    return true;
}

void Collect(GameObject& o, std::vector<Widget*>& out) {
    // An inactive object cuts off its whole subtree, while a disabled widget drops out alone and
    // its children are still collected.
    if (!o.activeInHierarchy()) return;
    for (Widget* w : o.GetComponents<Widget>())
        if (w->isActiveAndEnabled()) out.push_back(w);
    for (GameObject* child : o.children()) Collect(*child, out);
}
}  // namespace

std::vector<Widget*> UiSystem::DrawOrder(Scene& scene) {
    std::vector<std::pair<int, GameObject*>> canvases;
    for (GameObject* root : scene.RootObjects())
        if (Canvas* c = root->GetComponent<Canvas>(); c && root->activeInHierarchy())
            canvases.emplace_back(c->sortingOrder, root);
    // The sort must be stable so that canvases with equal sortingOrder keep their root order.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Widget*> out;
    for (auto& [_, root] : canvases) Collect(*root, out);
    return out;
}

Widget* UiSystem::HitTest(Scene& scene, glm::vec2 p) {
    const auto order = DrawOrder(scene);
    // The last widget drawn is on top, so the search runs from the back.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->raycastTarget && Hits(**it, p)) return *it;
    return nullptr;
}

void UiSystem::ProcessInput(Scene& scene) {
    for (const Touch& t : Input::touches()) {
        PointerEvent e{t.fingerId, t.position};
        if (t.phase == TouchPhase::Began || t.beganThisFrame) {
            Widget* w = HitTest(scene, t.position);
            // A press on nothing stores an empty handle, replacing any earlier entry for this
            // finger.
            g_pressed[t.fingerId] = w ? w->HandleAs<Widget>() : Handle<Widget>();
            if (w) w->OnPointerDown(e);
        }
        // A touch that began and ended within one frame has phase Ended with beganThisFrame set,
        // so it passes here and gets its release as well.
        if (t.phase == TouchPhase::Began) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            auto it = g_pressed.find(t.fingerId);
            if (it == g_pressed.end()) continue;
            Handle<Widget> h = it->second;
            // The entry goes before the callbacks run, since one that calls Reset would invalidate
            // the iterator.
            g_pressed.erase(it);
            if (Widget* w = h.get()) {
                w->OnPointerUp(e);
                // A cancelled touch is a lift without a click.
                if (t.phase == TouchPhase::Ended && w->isActiveAndEnabled() && Hits(*w, t.position))
                    w->OnPointerClick(e);
            }
        }
    }
}

void UiSystem::Reset() {
    g_pressed.clear();
}

TW_REGISTER_RESET(UiSystem::Reset);

}  // namespace tw
