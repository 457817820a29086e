#include "scenes/RaceHudLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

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
    size_t lastGroup = 0;
    auto groupOf = [&](const tw::GameObject* kart) -> Group& {
        // A kart's marks mostly come one after another.
        if (lastGroup < groups.size() && groups[lastGroup].kart == kart) return groups[lastGroup];
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].kart == kart) {
                lastGroup = i;
                return groups[i];
            }
        if (spareGroups_.empty()) spareGroups_.emplace_back();
        groups.push_back(std::move(spareGroups_.back()));
        spareGroups_.pop_back();
        groups.back().kart = kart;
        groups.back().distance = 0.0f;
        lastGroup = groups.size() - 1;
        return groups.back();
    };
    // A label under a canvas is part of the screen, not a mark.
    scene.CollectObjectsOfType(canvases_, true);
    auto underCanvas = [&](const tw::GameObject& o) {
        for (const tw::GameObject* p = &o; p; p = p->parent())
            for (const tw::Canvas* c : canvases_)
                if (&c->gameObject() == p) return true;
        return false;
    };
    scene.CollectObjectsOfType(labels_);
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
    scene.CollectObjectsOfType(bars_);
    parts_.clear();
    partAlpha_.clear();
    for (HealthBarFollow* bar : bars_) {
        const tw::GameObject* kart = bar->target.get();
        if (!bar->gameObject().activeInHierarchy() || !kart || !kart->activeInHierarchy()) continue;
        bool drawn = false;
        const size_t first = parts_.size();
        WidgetsIn(bar->gameObject(), parts_);
        for (size_t i = first; i < parts_.size(); ++i) {
            tw::Widget* part = parts_[i];
            float* alpha = &widgetAlpha_.try_emplace(part, part->color.a).first->second;
            partAlpha_.push_back(alpha);
            drawn = drawn || (part->isActiveAndEnabled() && *alpha > 0.0f);
        }
        if (drawn)
            groupOf(kart).marks.push_back({nullptr, bar, bar->worldOffset.y, nullptr, first, parts_.size()});
    }

    constexpr float kGap = 2.0f;
    const ScreenProjection& project = ScreenProjection::Of(*camera, w, h);
    const float pixelsPerMetreAtOne = PixelsPerMetreAtOne(camera->fieldOfView, h);
    for (Group& g : groups) {
        std::sort(g.marks.begin(), g.marks.end(),
                  [](const Mark& a, const Mark& b) { return a.height < b.height; });
        const glm::vec3 base = g.kart->transform.position();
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
    std::vector<tw::Rect>& shown = shown_;
    shown.clear();
    auto touches = [](const std::vector<tw::Rect>& mine, const std::vector<tw::Rect>& others) {
        for (const tw::Rect& a : mine)
            for (const tw::Rect& b : others)
                if (Overlap(a, b)) return true;
        return false;
    };
    for (const Group& g : groups) {
        if (g.rects.size() != g.marks.size()) continue;  // behind the camera: not drawn
        const bool visible = !touches(g.rects, hud) && !touches(g.rects, shown);
        for (const Mark& m : g.marks) {
            if (m.label) m.label->color.a = visible ? *m.alpha : 0.0f;
            for (size_t i = m.firstPart; i < m.endPart; ++i)
                parts_[i]->color.a = visible ? *partAlpha_[i] : 0.0f;
        }
        if (visible) shown.insert(shown.end(), g.rects.begin(), g.rects.end());
    }
}
