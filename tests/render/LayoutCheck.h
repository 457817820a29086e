// Checks a screen's layout by the widgets' own rectangles: every element inside the window, and
// no two overlapping unless one holds the other (or the caller allows the pair).
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/ui/Widget.h"

namespace layout {

// One thing a player sees, with the object that draws it (none for a picture drawn by code).
struct Element {
    std::string path;
    tw::Rect rect;
    const tw::GameObject* object;
};

// A window shape the game meets.
struct Size {
    int w, h;
};

inline std::string PathOf(const tw::GameObject& o) {
    return o.parent() ? PathOf(*o.parent()) + "/" + o.name : o.name;
}

inline bool Inside(const tw::GameObject* a, const tw::GameObject* b) {
    for (const tw::GameObject* p = a; p; p = p->parent())
        if (p == b) return true;
    return false;
}

inline bool Within(const tw::Rect& inner, const tw::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// Every element that leaves the window, and every pair that overlaps by more than half a pixel
// each way where neither holds the other and `allowed` does not pass the pair.
inline std::vector<std::string> Faults(
    const std::vector<Element>& elements,
    const std::function<bool(const Element&, const Element&)>& allowed = {}) {
    std::vector<std::string> faults;
    const float sw = static_cast<float>(tw::Device::screenWidth()),
                sh = static_cast<float>(tw::Device::screenHeight());
    for (const Element& e : elements)
        if (!Within(e.rect, {0.0f, 0.0f, sw, sh})) faults.push_back(e.path + " leaves the window");
    for (size_t i = 0; i < elements.size(); ++i)
        for (size_t j = i + 1; j < elements.size(); ++j) {
            const Element &a = elements[i], &b = elements[j];
            if (Inside(a.object, b.object) || Inside(b.object, a.object) || (allowed && allowed(a, b)))
                continue;
            const float ox =
                std::min(a.rect.x + a.rect.width, b.rect.x + b.rect.width) - std::max(a.rect.x, b.rect.x);
            const float oy =
                std::min(a.rect.y + a.rect.height, b.rect.y + b.rect.height) - std::max(a.rect.y, b.rect.y);
            if (ox > 0.5f && oy > 0.5f) faults.push_back(a.path + " overlaps " + b.path);
        }
    return faults;
}

}  // namespace layout
