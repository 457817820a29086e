#include "scenes/RaceHudLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "race/GUIManager.h"
#include "race/GameManager.h"
#include "tracking/HealthBarFollow.h"
#include "tracking/ScreenProjection.h"

namespace {
// As the renderer sizes the floating labels: metres of text per unit of character size, and the
// smallest and largest letter heights in pixels.
constexpr float kLabelMetres = 1.2f;
constexpr float kLabelMinPixels = 12.0f, kLabelMaxPixels = 30.0f;
constexpr float kLetterWidth = 0.62f;  // of the letter height, on average

bool Overlap(const tw::Rect& a, const tw::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// GetComponentsInChildren<Widget>() into a list kept by the caller.
void WidgetsIn(const tw::GameObject& o, std::vector<tw::Widget*>& out) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (tw::Widget* w = c->As<tw::Widget>(); w && !w->IsDestroyed()) out.push_back(w);
    for (const tw::GameObject* child : o.children()) WidgetsIn(*child, out);
}

float PixelsPerMetreAtOne(float fieldOfView, float screenHeight) {
    return screenHeight * 0.5f / std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
}

tw::Rect LabelRectAt(glm::vec2 p, float distance, float characterSize, size_t characters,
                     float pixelsPerMetreAtOne) {
    const float perMetre = pixelsPerMetreAtOne / std::max(0.1f, distance);
    const float size = std::clamp(characterSize * kLabelMetres * perMetre, kLabelMinPixels, kLabelMaxPixels);
    const float width = size * kLetterWidth * static_cast<float>(std::max<size_t>(1, characters));
    return {p.x - width * 0.5f, p.y - size * 0.5f, width, size};
}
}  // namespace

tw::Rect RaceHudLayout::LabelRect(glm::vec2 p, float distance, float characterSize, size_t characters,
                                  float fieldOfView, float screenHeight) {
    return LabelRectAt(p, distance, characterSize, characters,
                       PixelsPerMetreAtOne(fieldOfView, screenHeight));
}

std::string RaceHudLayout::GoalSentence(MatchType type) {
    switch (type) {
        case MatchType::Normal:
            return "Race: beat the other karts to the line";
        case MatchType::Time_KnockOut:
            return "Knockout: last kart out every 25 s";
        case MatchType::Super_Challenge:
            return "Duel: beat the one rival to the flag";
        case MatchType::Time_Out:
            return "Time out: finish before the clock runs out";
        case MatchType::Fuel_Killer:
            return "Fuel: pick up cans before the tank runs dry";
        case MatchType::Multiplayer:
            return "Battle: ram your rivals, be the last kart running";
    }
    return "";
}

std::string RaceHudLayout::LapsLine(int laps, MatchType type) {
    if (type == MatchType::Multiplayer || laps <= 0) return "";
    return std::to_string(laps) + (laps == 1 ? " LAP" : " LAPS");
}

void RaceHudLayout::ShowStartInfo() {
    tw::GameObject* info = startInfo.get();
    if (!info) return;
    const tw::GameObject* screen = raceScreen.get();
    if (screen && screen->activeSelf()) {
        if (info->activeSelf()) info->SetActive(false);
        startInfoFilled_ = true;
        return;
    }
    if (startInfoFilled_) return;
    const GameManager* gm = GameManager::Live();
    const LevelSelectionData* level = gm ? gm->level() : nullptr;
    if (!level) return;
    const MatchType type = GameManager::ModeNumber() == 2 ? MatchType::Multiplayer : level->matchType;
    std::string name = level->shortDescription;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string prefix =
        type == MatchType::Multiplayer ? "BATTLE" : "LEVEL " + std::to_string(level->levelNumber);
    if (tw::Text* t = startTitle.get()) t->text = name.empty() ? prefix : prefix + "  " + name;
    if (tw::Text* t = startGoal.get()) t->text = GoalSentence(type);
    if (tw::Text* t = startLaps.get()) t->text = LapsLine(gm->levelLaps, type);
    info->SetActive(true);
    startInfoFilled_ = true;
}

void RaceHudLayout::LateUpdate() {
    ShowStartInfo();
    PlaceSpeed();
    if (tw::GameObject* win = winPanel.get(); win && win->activeInHierarchy()) {
        if (tw::GameObject* big = bigPosition.get(); big && big->activeSelf()) big->SetActive(false);
        // The battle's panel says how it ended for the player.
        const GameManager* gm = GameManager::Live();
        if (tw::Text* title = winTitle.get(); title && gm && GameManager::ModeNumber() == 2)
            title->text = gm->PlayerWon() ? "BATTLE WON" : "BATTLE LOST";
    }
}

void RaceHudLayout::OnGUI() {
    // After every late update, so the camera and the karts have made their last move of the frame.
    FadeLabels();
}

void RaceHudLayout::PlaceSpeed() {
    tw::Widget* s = speed.get();
    if (!s) return;
    const tw::Canvas* canvas = s->canvas();
    const bool narrow = canvas && canvas->CanvasRect().width < narrowWidth;
    s->anchoredPosition.y = narrow ? speedRaisedY : speedLowY;
    if (tw::Widget* unit = speedUnit.get()) unit->anchoredPosition.y = narrow ? unitRaisedY : unitLowY;
}

// The mark groups are filled from lists the scene keeps, and what the marks are restored to is
// kept per mark, so a frame allocates nothing and looks nothing up twice.
void RaceHudLayout::FadeLabels() {
    const tw::Camera* camera = viewCamera.get();
    if (!camera) return;
    tw::Scene& scene = gameObject().scene();
    const float w = static_cast<float>(tw::Device::screenWidth()),
                h = static_cast<float>(tw::Device::screenHeight());
    std::vector<tw::Rect>& hud = hud_;
    hud.clear();
    panelRects_.resize(panels.size());
    for (size_t i = 0; i < panels.size(); ++i)
        if (const tw::GameObject* o = panels[i].get()) panelRects_[i].AppendTo(*o, hud);
    // The minimap is drawn straight to the screen while the race is in play.
    if (const GameManager* gm = GameManager::Live(); gm && gm->gameState == GameState::GamePlay)
        if (const GUIManager* map = scene.FindObjectOfType<GUIManager>(); map)
            hud.push_back(GUIManager::MiniMapRect(w, h));

    // Everything that floats over one kart (its name, its place, its health bar) is one group:
    // stacked upwards from the lowest so none covers another, and shown or hidden together.
    for (Group& g : groups_) {
        g.marks.clear();
        g.rects.clear();
        spareGroups_.push_back(std::move(g));
    }
    groups_.clear();
    std::vector<Group>& groups = groups_;
    scene.CollectObjectsOfType(labels_);
    scene.CollectObjectsOfType(bars_);
    // Each kart's group is found through a table on the kart's address, so the groups come in
    // the order their karts' first marks do.
    size_t slots = 16;
    while (slots < 2 * (labels_.size() + bars_.size())) slots *= 2;
    groupKeys_.assign(slots, nullptr);
    groupSlots_.resize(slots);
    auto groupOf = [&](const tw::GameObject* kart) -> Group& {
        size_t at = (reinterpret_cast<std::uintptr_t>(kart) >> 4) * 0x9E3779B97F4A7C15ull >> 40;
        for (at &= slots - 1; groupKeys_[at]; at = (at + 1) & (slots - 1))
            if (groupKeys_[at] == kart) return groups[groupSlots_[at]];
        groupKeys_[at] = kart;
        groupSlots_[at] = groups.size();
        if (spareGroups_.empty()) spareGroups_.emplace_back();
        groups.push_back(std::move(spareGroups_.back()));
        spareGroups_.pop_back();
        groups.back().kart = kart;
        groups.back().distance = 0.0f;
        return groups.back();
    };
    // A label under a canvas is part of the screen, not a mark.
    scene.CollectObjectsOfType(canvases_, true);
    canvasObjects_.clear();
    for (const tw::Canvas* c : canvases_) canvasObjects_.push_back(&c->gameObject());
    std::sort(canvasObjects_.begin(), canvasObjects_.end());
    auto underCanvas = [&](const tw::GameObject& o) {
        for (const tw::GameObject* p = &o; p; p = p->parent())
            if (std::binary_search(canvasObjects_.begin(), canvasObjects_.end(), p)) return true;
        return false;
    };
    if (labels_ != slotLabels_) {
        slotLabels_ = labels_;
        labelSlots_.assign(labels_.size(), LabelSlot{});
    }
    for (size_t i = 0; i < labels_.size(); ++i) {
        tw::TextMesh* label = labels_[i];
        tw::GameObject& o = label->gameObject();
        if (underCanvas(o)) continue;
        LabelSlot& slot = labelSlots_[i];
        if (!slot.alpha) {
            slot.alpha = &alpha_.try_emplace(label, label->color.a).first->second;
            slot.height = &labelHeight_.try_emplace(label, o.transform.localPosition.y).first->second;
        }
        if (label->text.empty()) {
            label->color.a = 0.0f;
            continue;
        }
        groupOf(o.parent() ? o.parent() : &o)
            .marks.push_back({label, nullptr, *slot.height, slot.alpha, 0, 0});
    }
    // Every shown bar's widgets first, then their kept alphas: looked up only when the list of
    // widgets differs from the last frame's.
    parts_.clear();
    barParts_.clear();
    for (HealthBarFollow* bar : bars_) {
        const tw::GameObject* kart = bar->target.get();
        if (!bar->gameObject().activeInHierarchy() || !kart || !kart->activeInHierarchy()) continue;
        const size_t first = parts_.size();
        WidgetsIn(bar->gameObject(), parts_);
        barParts_.push_back({bar, kart, first, parts_.size()});
    }
    if (parts_ != slotParts_) {
        slotParts_ = parts_;
        partAlpha_.clear();
        for (tw::Widget* part : parts_)
            partAlpha_.push_back(&widgetAlpha_.try_emplace(part, part->color.a).first->second);
    }
    for (const BarParts& b : barParts_) {
        bool drawn = false;
        for (size_t i = b.first; i < b.end && !drawn; ++i)
            drawn = parts_[i]->isActiveAndEnabled() && *partAlpha_[i] > 0.0f;
        if (drawn)
            groupOf(b.kart).marks.push_back({nullptr, b.bar, b.bar->worldOffset.y, nullptr, b.first, b.end});
    }

    constexpr float kGap = 2.0f;
    const ScreenProjection& project = ScreenProjection::Of(*camera, w, h);
    const float pixelsPerMetreAtOne = PixelsPerMetreAtOne(camera->fieldOfView, h);
    for (Group& g : groups) {
        std::sort(g.marks.begin(), g.marks.end(),
                  [](const Mark& a, const Mark& b) { return a.height < b.height; });
        const glm::vec3 base = g.kart->transform.drawnPosition();
        float top = 0.0f;  // screen y of the top of the marks placed so far
        for (size_t i = 0; i < g.marks.size(); ++i) {
            Mark& m = g.marks[i];
            const glm::vec3 p = project(base + glm::vec3(0.0f, m.height, 0.0f));
            if (i == 0) g.distance = p.z;
            if (p.z <= camera->nearClip) break;
            tw::Rect r;
            tw::Widget* holder = nullptr;
            float scale = 1.0f;
            if (m.label) {
                r = LabelRectAt({p.x, p.y}, p.z, m.label->characterSize, m.label->text.size(),
                                pixelsPerMetreAtOne);
            } else {
                holder = m.bar->GetComponent<tw::Widget>();
                const tw::Canvas* canvas = holder ? holder->canvas() : nullptr;
                scale = canvas && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
                const glm::vec2 size = holder ? holder->sizeDelta * scale : glm::vec2(0.0f);
                r = {p.x - size.x * 0.5f, p.y - size.y * 0.5f, size.x, size.y};
            }
            // Each mark sits just above the one below it, whatever the distance: pushed up where it
            // would cover that one, brought down where it would float far above it.
            const float lift = i > 0 ? r.y + r.height - (top - kGap) : 0.0f;
            r.y -= lift;
            top = r.y;
            if (m.label) {
                m.label->gameObject().transform.localPosition.y =
                    m.height + lift * std::max(0.1f, p.z) / pixelsPerMetreAtOne;
            } else if (holder) {
                holder->anchoredPosition = glm::vec2(p.x, p.y - lift) / scale;
            }
            g.rects.push_back(r);
        }
    }
    // Nearest first: a nearer kart's marks win a place over a farther one's.
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.distance < b.distance; });
    TakenRects& taken = taken_;
    taken.Begin(w, h, hud);
    // A kart all but under the camera: its marks would fill the screen, and the camera, which
    // moves after them, would leave them where they no longer fit together. Not drawn.
    constexpr float kNearestMarked = 2.0f;  // m in front of the camera
    for (const Group& g : groups) {
        if (g.rects.size() != g.marks.size()) continue;  // behind the camera: not drawn
        bool visible = g.distance >= kNearestMarked;
        for (const tw::Rect& r : g.rects)
            if (taken.Touches(r)) {
                visible = false;
                break;
            }
        for (const Mark& m : g.marks) {
            if (m.label) m.label->color.a = visible ? *m.alpha : 0.0f;
            for (size_t i = m.firstPart; i < m.endPart; ++i)
                parts_[i]->color.a = visible ? *partAlpha_[i] : 0.0f;
        }
        if (visible)
            for (const tw::Rect& r : g.rects) taken.Add(r);
    }
}

void RaceHudLayout::TakenRects::Begin(float screenWidth, float screenHeight,
                                      const std::vector<tw::Rect>& hud) {
    const bool same =
        std::memcmp(&screenWidth, &width_, sizeof(float)) == 0 &&
        std::memcmp(&screenHeight, &height_, sizeof(float)) == 0 && hud.size() == hud_.size() &&
        (hud.empty() || std::memcmp(hud.data(), hud_.data(), hud.size() * sizeof(tw::Rect)) == 0);
    if (same) {
        rects_.resize(hud.size());
        links_.resize(hudLinks_);
        loose_.resize(hudLoose_);
        head_ = hudHead_;
        return;
    }
    constexpr int kMostCells = 64;  // a side
    const auto cells = [&](float side) {
        return std::isfinite(side) && side > 0.0f
                   ? std::clamp(static_cast<int>(side * kPerCell) + 1, 1, kMostCells)
                   : 1;
    };
    width_ = screenWidth;
    height_ = screenHeight;
    columns_ = cells(screenWidth);
    rows_ = cells(screenHeight);
    rects_.clear();
    links_.clear();
    loose_.clear();
    head_.assign(static_cast<size_t>(columns_ * rows_), -1);
    for (const tw::Rect& r : hud) Add(r);
    hud_ = hud;
    hudHead_ = head_;
    hudLinks_ = links_.size();
    hudLoose_ = loose_.size();
}

bool RaceHudLayout::TakenRects::CellsOf(const tw::Rect& r, int& x0, int& y0, int& x1, int& y1) const {
    const float right = r.x + r.width, bottom = r.y + r.height;
    if (!(r.width >= 0.0f && r.height >= 0.0f) || !std::isfinite(r.x) || !std::isfinite(r.y) ||
        !std::isfinite(right) || !std::isfinite(bottom))
        return false;
    // Cells are numbered by floor(coordinate / cell), held to the grid, which keeps their order:
    // two rectangles that overlap share the cell of the corner where their overlap begins.
    const auto at = [](float v, int count) {
        return static_cast<int>(std::clamp(std::floor(v * kPerCell), 0.0f, static_cast<float>(count - 1)));
    };
    x0 = at(r.x, columns_);
    x1 = at(right, columns_);
    y0 = at(r.y, rows_);
    y1 = at(bottom, rows_);
    constexpr int kMostCellsEach = 32;
    return (x1 - x0 + 1) * (y1 - y0 + 1) <= kMostCellsEach;
}

void RaceHudLayout::TakenRects::Add(const tw::Rect& r) {
    const int index = static_cast<int>(rects_.size());
    rects_.push_back(r);
    int x0, y0, x1, y1;
    if (!CellsOf(r, x0, y0, x1, y1)) {
        loose_.push_back(index);
        return;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int& head = head_[static_cast<size_t>(y * columns_ + x)];
            links_.emplace_back(index, head);
            head = static_cast<int>(links_.size()) - 1;
        }
}

bool RaceHudLayout::TakenRects::Touches(const tw::Rect& r) const {
    for (int i : loose_)
        if (Overlap(r, rects_[static_cast<size_t>(i)])) return true;
    int x0, y0, x1, y1;
    if (!CellsOf(r, x0, y0, x1, y1)) {
        for (const tw::Rect& other : rects_)
            if (Overlap(r, other)) return true;
        return false;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int link = head_[static_cast<size_t>(y * columns_ + x)]; link >= 0;
                 link = links_[static_cast<size_t>(link)].second)
                if (Overlap(r, rects_[static_cast<size_t>(links_[static_cast<size_t>(link)].first)]))
                    return true;
    return false;
}
