// The race screen's layout at every window shape the game meets, by the widgets' own rectangles:
// every element is on the screen, and no two overlap, on the race screen, the battle screen and
// the pause, fail and result panels.
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "race/GUIManager.h"
#include "race/GameManager.h"
#include "scenes/RaceHudLayout.h"
#include "tests/race/RaceTestSupport.h"
#include "tests/render/LayoutCheck.h"
#include "tracking/HealthBarFollow.h"
#include "vehicle/RaceCamera.h"

namespace {

using layout::Element;
using layout::Faults;
using layout::PathOf;
using layout::Size;

// What a player sees as one element: a drawn widget (text with letters, a picture or a coloured
// panel, a button), not a clear holder, not a panel over the whole screen, not the marks that
// travel with the karts.
void Collect(const tw::GameObject& o, std::vector<Element>& out) {
    if (!o.activeInHierarchy() || o.GetComponent<HealthBarFollow>() || o.name == "Eliminated") return;
    for (tw::Widget* w : o.GetComponents<tw::Widget>()) {
        if (!w->isActiveAndEnabled()) continue;
        const tw::Rect r = w->ScreenRect();
        const float sw = static_cast<float>(tw::Device::screenWidth()),
                    sh = static_cast<float>(tw::Device::screenHeight());
        if (r.width >= sw * 0.95f && r.height >= sh * 0.95f) continue;
        const auto* text = dynamic_cast<tw::Text*>(w);
        const auto* image = dynamic_cast<tw::Image*>(w);
        if (text && text->text.empty()) continue;
        if (image && image->sprite.empty() && image->color.a < 0.05f) continue;
        out.push_back({PathOf(o), r, &o});
    }
    for (const tw::GameObject* child : o.children()) Collect(*child, out);
}

class HudLayout : public ::testing::TestWithParam<Size> {
  protected:
    void SetUp() override {
        ResetRaceProcess();
        tw::Device::SetScreenSize(GetParam().w, GetParam().h);
    }
    void TearDown() override { tw::Engine::Reset(); }

    static GameManager& Load(int level, int mode) {
        MainmenuHandler::levelSelected = level;
        MainmenuHandler::Mode = mode;
        MainmenuHandler::Publish(mode);
        RegisterGamePlayScene();
        tw::SceneManager::LoadSceneNow("GamePlay");
        tw::Time::timeScale = 1.0f;  // the panel before stopped the clock
        return *GameManager::Live();
    }
    // The race screen as drawn: its widgets and, while the race runs, the minimap.
    static std::vector<Element> Screen(GameManager& gm) {
        std::vector<Element> out;
        Collect(*tw::SceneManager::ActiveScene()->Find("Canvas"), out);
        if (gm.gameState == GameState::GamePlay)
            out.push_back(
                {"MiniMap",
                 GUIManager::MiniMapRect(static_cast<float>(GetParam().w), static_cast<float>(GetParam().h)),
                 nullptr});
        return out;
    }
    static std::vector<Element> Panel(const tw::Handle<tw::GameObject>& panel) {
        std::vector<Element> out;
        Collect(*panel, out);
        return out;
    }
    // The marks floating over the karts as they are drawn now (names and places in 3D text,
    // health bars following the karts), with the rectangles they take on the screen.
    static std::vector<Element> Marks(GameManager& gm) {
        std::vector<Element> out;
        const tw::Camera* camera = gm.raceCamera->GetComponent<tw::Camera>();
        const float sw = static_cast<float>(GetParam().w), sh = static_cast<float>(GetParam().h);
        tw::Scene& scene = *tw::SceneManager::ActiveScene();
        for (const tw::TextMesh* label : scene.FindObjectsOfType<tw::TextMesh>()) {
            const tw::GameObject& o = label->gameObject();
            if (o.GetComponentInParent<tw::Canvas>() || label->text.empty() || label->color.a <= 0.0f)
                continue;
            const glm::vec3 p = camera->WorldToScreenPoint(o.transform.drawnPosition(), sw, sh);
            if (p.z <= camera->nearClip) continue;
            out.push_back({PathOf(o) + " \"" + label->text + "\"",
                           RaceHudLayout::LabelRect({p.x, p.y}, p.z, label->characterSize, label->text.size(),
                                                    camera->fieldOfView, sh),
                           &o});
        }
        for (const HealthBarFollow* follow : scene.FindObjectsOfType<HealthBarFollow>()) {
            const tw::GameObject* bar = follow->gameObject().FindChild("HealthBar");
            const tw::Image* image = bar ? bar->GetComponent<tw::Image>() : nullptr;
            if (!image || !image->isActiveAndEnabled() || image->color.a <= 0.0f) continue;
            const tw::Rect r = image->ScreenRect();
            if (r.x + r.width < 0 || r.y + r.height < 0 || r.x > sw || r.y > sh) continue;
            out.push_back({PathOf(*bar), r, bar});
        }
        return out;
    }
    // Over a stretch of play: no mark is drawn over a HUD element or over another mark, its own
    // kart's included; some are drawn at all.
    void ExpectMarksClear(GameManager& gm, const std::string& what, double seconds, bool bars) {
        int labelsShown = 0, barsShown = 0;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); frame += 5) {
            runner.StepFrames(5);
            if (gm.gameState != GameState::GamePlay) break;
            const std::vector<Element> marks = Marks(gm), hud = Screen(gm);
            for (const Element& m : marks)
                (m.path.find("HealthBar") != std::string::npos ? barsShown : labelsShown)++;
            auto overlap = [](const tw::Rect& a, const tw::Rect& b) {
                return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > 0.5f &&
                       std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > 0.5f;
            };
            for (size_t i = 0; i < marks.size(); ++i) {
                for (const Element& e : hud)
                    if (overlap(marks[i].rect, e.rect))
                        ADD_FAILURE() << GetParam().w << "x" << GetParam().h << " " << what << ": "
                                      << marks[i].path << " is drawn over " << e.path;
                for (size_t j = i + 1; j < marks.size(); ++j)
                    if (overlap(marks[i].rect, marks[j].rect))
                        ADD_FAILURE() << GetParam().w << "x" << GetParam().h << " " << what << ": "
                                      << marks[i].path << " is drawn over " << marks[j].path;
            }
            if (HasFailure()) return;
        }
        EXPECT_GT(labelsShown, 0) << what;
        if (bars) {
            EXPECT_GT(barsShown, 0) << what;
        }
    }
    static void Expect(const std::vector<Element>& elements, const std::string& what) {
        EXPECT_GT(elements.size(), 3u) << what;
        for (const std::string& f : Faults(elements))
            ADD_FAILURE() << GetParam().w << "x" << GetParam().h << " " << what << ": " << f;
    }
    tw::HeadlessRunner runner;
};

TEST_P(HudLayout, RaceScreensHaveNoOverlapsAndStayOnScreen) {
    RaceOptions::autoplay = true;
    {
        GameManager& gm = Load(5, 1);  // the clock on show
        runner.StepSeconds(2.0);
        Expect(Screen(gm), "start");
        runner.StepSeconds(10.0);
        Expect(Screen(gm), "time-out race");
        ExpectMarksClear(gm, "time-out race", 10.0, false);
        gm.PauseButton();
        runner.StepFrame();
        Expect(Panel(gm.pausePannel), "pause panel");
    }
    {
        GameManager& gm = Load(7, 1);  // the fuel gauge on show
        runner.StepSeconds(12.0);
        Expect(Screen(gm), "fuel race");
        gm.LevelFailed();
        runner.StepFrame();
        Expect(Panel(gm.failePanel), "fail panel");
    }
    {
        GameManager& gm = Load(1, 1);
        ASSERT_TRUE(runner.StepUntil([] { return RaceReport::RaceOver(); }, 60 * 60 * 5));
        runner.StepSeconds(1.0);
        std::vector<Element> shown = Panel(gm.winPannel);
        for (const Element& e : Screen(gm))
            if (e.path.find("WinPositionText") != std::string::npos) shown.push_back(e);
        Expect(shown, "result panel");
    }
    {
        // The player's kart waits in the arena, so the computer karts come at it from every side,
        // in front of the camera too, their marks crowding together.
        RaceOptions::idle = true;
        GameManager& gm = Load(30, 2);
        runner.StepSeconds(12.0);
        Expect(Screen(gm), "battle");
        ExpectMarksClear(gm, "battle", 15.0, true);
        ASSERT_TRUE(runner.StepUntil([] { return RaceReport::RaceOver(); }, 60 * 60 * 8));
        runner.StepSeconds(1.0);
        Expect(Panel(gm.winPannel), "battle result panel");
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HudLayout,
                         ::testing::Values(Size{1280, 720}, Size{2340, 1080}, Size{1024, 768}, Size{800, 480},
                                           Size{1280, 400}, Size{720, 1280}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
