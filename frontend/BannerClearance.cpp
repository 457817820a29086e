/*
 * Moves a band of widgets down by one shared distance until it clears the shown ad banners.
 * LateUpdate first puts the band back at its own place, measures the overlap there against
 * BannerRects, then places it again. Positions sit in arrays that share the band's index, which
 * Add extends together.
 */
#include "frontend/BannerClearance.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Widgets.h"

namespace {
// An inactive object ends the walk for its whole subtree.
void CollectShown(const tw::GameObject& o, std::vector<tw::Rect>& out) {
    if (!o.activeInHierarchy()) return;
    for (tw::Widget* w : o.GetComponents<tw::Widget>()) {
        const auto* image = dynamic_cast<tw::Image*>(w);
        if (!image || !image->isActiveAndEnabled() || image->color.a < 0.05f) continue;
        const tw::Rect r = w->ScreenRect();
        if (r.width > 0 && r.height > 0) out.push_back(r);
    }
    for (const tw::GameObject* child : o.children()) CollectShown(*child, out);
}
}  // namespace

void BannerClearance::Add(tw::Widget& widget) {
    band.push_back(widget.HandleAs<tw::Widget>());
    baseY_.push_back(widget.anchoredPosition.y);
    placedY_.push_back(widget.anchoredPosition.y);
}

std::vector<tw::Rect> BannerClearance::BannerRects() {
    std::vector<tw::Rect> out;
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    if (!scene) return out;
    if (const tw::GameObject* root = scene->Find("AdNetworkBanners")) CollectShown(*root, out);
    return out;
}

void BannerClearance::LateUpdate() {
    const std::vector<tw::Rect> banners = BannerRects();
    // Where the band is at its own place, and how far down it must go to clear every banner.
    float shift = 0.0f;
    for (size_t i = 0; i < band.size(); ++i) {
        tw::Widget* w = band[i].get();
        if (!w) continue;
        if (w->anchoredPosition.y != placedY_[i]) baseY_[i] = w->anchoredPosition.y;
        // Measuring starts from the base: a band already moved down would show no overlap and jump
        // back up on the next frame.
        w->anchoredPosition.y = placedY_[i] = baseY_[i];
        if (!w->isActiveAndEnabled()) continue;
        const tw::Rect r = w->ScreenRect();
        for (const tw::Rect& b : banners) {
            const bool across = r.x < b.x + b.width && b.x < r.x + r.width;
            // Banner from y 0 to 100, margin 8, widget top at 60: the shift is 100 + 8 - 60 = 48
            // pixels.
            if (across && r.y < b.y + b.height + margin && r.y + r.height > b.y)
                shift = std::max(shift, b.y + b.height + margin - r.y);
        }
    }
    if (shift <= 0.0f) return;
    for (size_t i = 0; i < band.size(); ++i) {
        tw::Widget* w = band[i].get();
        if (!w) continue;
        const tw::Canvas* c = w->canvas();
        // The shift is in screen pixels, the anchored position in canvas units: 48 pixels at scale
        // 2 add 24.
        const float scale = c ? c->ScaleFactor() : 1.0f;
        w->anchoredPosition.y = placedY_[i] = baseY_[i] + shift / scale;
    }
}
