#include "scenes/RaceHudLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "race/GameManager.h"
#include "tracking/HealthBarFollow.h"

namespace {
// As the renderer sizes the floating labels: metres of text per unit of character size, and the
// smallest and largest letter heights in pixels.
constexpr float kLabelMetres = 1.2f;
constexpr float kLabelMinPixels = 12.0f, kLabelMaxPixels = 30.0f;
constexpr float kLetterWidth = 0.62f;  // of the letter height, on average

bool Overlap(const tw::Rect& a, const tw::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool UnderCanvas(const tw::GameObject& o) {
    return o.GetComponentInParent<tw::Canvas>() != nullptr;
}

void Collect(const tw::GameObject& o, std::vector<tw::Rect>& out) {
    // The health bars over the karts travel with their labels.
    if (!o.activeInHierarchy() || o.GetComponent<HealthBarFollow>()) return;
    for (tw::Widget* w : o.GetComponents<tw::Widget>()) {
        const tw::Rect r = w->ScreenRect();
        const bool fullScreen = r.width >= static_cast<float>(tw::Device::screenWidth()) * 0.95f &&
                                r.height >= static_cast<float>(tw::Device::screenHeight()) * 0.95f;
        // A clear holder spanning the screen is no panel; its contents are.
        if (w->isActiveAndEnabled() && r.width > 0 && r.height > 0 && !(fullScreen && w->color.a < 0.05f))
            out.push_back(r);
    }
    for (tw::GameObject* child : o.children()) Collect(*child, out);
}
}  // namespace

tw::Rect RaceHudLayout::LabelRect(glm::vec2 p, float distance, float characterSize, size_t characters,
                                  float fieldOfView, float screenHeight) {
    const float perMetre = screenHeight * 0.5f /
                           std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f) /
                           std::max(0.1f, distance);
    const float size = std::clamp(characterSize * kLabelMetres * perMetre, kLabelMinPixels, kLabelMaxPixels);
    const float width = size * kLetterWidth * static_cast<float>(std::max<size_t>(1, characters));
    return {p.x - width * 0.5f, p.y - size * 0.5f, width, size};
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
    if (tw::GameObject* win = winPanel.get(); win && win->activeInHierarchy())
        if (tw::GameObject* big = bigPosition.get(); big && big->activeSelf()) big->SetActive(false);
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

void RaceHudLayout::FadeLabels() {
    const tw::Camera* camera = viewCamera.get();
    if (!camera) return;
    const float w = static_cast<float>(tw::Device::screenWidth()),
                h = static_cast<float>(tw::Device::screenHeight());
    std::vector<tw::Rect> hud;
    for (const auto& p : panels)
        if (const tw::GameObject* o = p.get()) Collect(*o, hud);

    struct Seen {
        tw::TextMesh* label;
        tw::Rect rect;
        float distance;
    };
    std::vector<Seen> seen;
    for (tw::TextMesh* label : gameObject().scene().FindObjectsOfType<tw::TextMesh>()) {
        if (UnderCanvas(label->gameObject())) continue;
        if (!alpha_.count(label)) alpha_[label] = label->color.a;
        const glm::vec3 p = camera->WorldToScreenPoint(label->transform().position(), w, h);
        if (p.z <= camera->nearClip) continue;
        seen.push_back(
            {label,
             LabelRect({p.x, p.y}, p.z, label->characterSize, label->text.size(), camera->fieldOfView, h),
             p.z});
    }
    // Nearest first: a nearer kart's label wins a place over a farther one's.
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.distance < b.distance; });
    std::vector<tw::Rect> shown;
    for (const Seen& s : seen) {
        const bool onHud =
            std::any_of(hud.begin(), hud.end(), [&](const tw::Rect& r) { return Overlap(r, s.rect); });
        const bool piled =
            std::any_of(shown.begin(), shown.end(), [&](const tw::Rect& r) { return Overlap(r, s.rect); });
        const bool visible = !onHud && !piled && !s.label->text.empty();
        s.label->color.a = visible ? alpha_[s.label] : 0.0f;
        if (visible) shown.push_back(s.rect);
    }
}
