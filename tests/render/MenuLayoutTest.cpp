// The front end's layout at every window shape the game meets, by the widgets' own rectangles:
// on each screen a player reaches from the splash (the menu, its panels and prompts, the garage,
// the mode choice, the level lists and the loading panel, and a first launch's consent form)
// every drawn element is inside the window and no two overlap, every button that can be pressed
// there is big enough for a thumb and is reached by Tab from the keyboard focus. With TW_SCREENSHOT_DIR set
// each screen's frame is kept there.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "engine/HeadlessRunner.h"
#include "engine/Input.h"
#include "engine/ui/Widgets.h"
#include "frontend/GarageController.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/MenuFocus.h"
#include "race/PlayerData.h"
#include "race/RaceOptions.h"
#include "scenes/GameReset.h"
#include "sdk/ads/Consent.h"
#include "tests/render/LayoutCheck.h"
#include "tests/render/RenderFixture.h"

namespace {

using layout::Element;
using layout::PathOf;
using layout::Size;
using layout::Within;

// What a player sees as one element: a text with letters, a picture or a coloured panel, a
// button, a field; not a clear holder nor a panel over the whole window. A scrolling list counts
// as one element, its moving contents not.
// Under a mask only the part inside it is drawn; a widget wholly outside is not drawn at all.
void Collect(const tw::GameObject& o, std::vector<Element>& out, std::optional<tw::Rect> mask = {}) {
    if (!o.activeInHierarchy()) return;
    const float sw = static_cast<float>(tw::Device::screenWidth()),
                sh = static_cast<float>(tw::Device::screenHeight());
    for (tw::Widget* w : o.GetComponents<tw::Widget>()) {
        if (!w->isActiveAndEnabled()) continue;
        tw::Rect r = w->ScreenRect();
        if (mask) {
            const float x0 = std::max(r.x, mask->x), y0 = std::max(r.y, mask->y),
                        x1 = std::min(r.x + r.width, mask->x + mask->width),
                        y1 = std::min(r.y + r.height, mask->y + mask->height);
            if (x1 - x0 <= 0.5f || y1 - y0 <= 0.5f) continue;
            r = {x0, y0, x1 - x0, y1 - y0};
        }
        if (r.width >= sw * 0.95f && r.height >= sh * 0.95f) continue;
        const auto* text = dynamic_cast<tw::Text*>(w);
        const auto* image = dynamic_cast<tw::Image*>(w);
        const bool drawn = (text && !text->text.empty()) ||
                           (image && (!image->sprite.empty() || image->color.a >= 0.05f)) ||
                           dynamic_cast<tw::Button*>(w) || dynamic_cast<tw::InputField*>(w) ||
                           dynamic_cast<tw::Dropdown*>(w) || dynamic_cast<tw::ScrollRect*>(w);
        if (drawn) out.push_back({PathOf(o), r, &o});
        if (dynamic_cast<tw::ScrollRect*>(w)) return;
    }
    if (o.GetComponent<tw::RectMask>())
        if (const tw::Widget* frame = o.GetComponent<tw::Widget>()) mask = frame->ScreenRect();
    for (const tw::GameObject* child : o.children()) Collect(*child, out, mask);
}

// A picture on its own backing (a frame and the picture in it, side by side under one parent).
bool Layered(const Element& a, const Element& b) {
    return a.object->parent() == b.object->parent() && (Within(a.rect, b.rect) || Within(b.rect, a.rect));
}

class MenuLayout : public rt::RenderTest, public ::testing::WithParamInterface<Size> {
  protected:
    glm::ivec2 WindowSize() const override { return {GetParam().w, GetParam().h}; }

    void SetUp() override {
        rt::RenderTest::SetUp();
        if (!window) return;
        ResetKeepingWindow(ResetGameProcess);
        RaceOptions::contentDir = TW_SOURCE_DIR "/content";
        RegisterGameScenes();
    }

    static tw::GameObject* Object(const std::string& name) {
        for (const auto& o : tw::SceneManager::ActiveScene()->Objects())
            if (!o->IsDestroyed() && o->name == name) return o.get();
        return nullptr;
    }
    static bool Tap(const std::string& name) {
        for (tw::Button* b : MenuFocus::Pressable(*tw::SceneManager::ActiveScene()))
            if (b->gameObject().name == name) {
                b->Click();
                return true;
            }
        return false;
    }
    void PressKey(tw::KeyCode key) {
        tw::Input::FeedKey(key, true);
        runner.StepFrame();
        tw::Input::FeedKey(key, false);
        runner.StepFrame();
    }

    // The screen drawn under `root`: kept as a picture, and its elements checked.
    void Check(const std::string& screen, const std::vector<std::string>& roots) {
        runner.StepFrames(2);
        tw::Engine::SetRenderer(renderer.get());
        runner.StepFrame();
        tw::Engine::SetRenderer(nullptr);
        if (const char* dir = std::getenv("TW_SCREENSHOT_DIR"); dir && *dir)
            renderer->SaveScreenshot(
                (std::filesystem::path(dir) / ("layout-" + screen + "-" + std::to_string(GetParam().w) + "x" +
                                               std::to_string(GetParam().h) + ".png"))
                    .string());
        std::vector<Element> elements;
        // The corner banner, when one shows, is part of every screen.
        if (tw::GameObject* banners = Object("AdNetworkBanners"); banners && banners->activeInHierarchy())
            Collect(*banners, elements);
        for (const std::string& name : roots) {
            tw::GameObject* root = Object(name);
            ASSERT_NE(root, nullptr) << name;
            ASSERT_TRUE(root->activeInHierarchy()) << screen << ": " << name << " is not shown";
            Collect(*root, elements);
        }
        EXPECT_GE(elements.size(), 2u) << screen;
        for (const std::string& fault : layout::Faults(elements, Layered))
            ADD_FAILURE() << screen << ": " << fault;
        ExpectThumbSizedButtons(screen);
        ExpectTabReachesEveryButton(screen);
    }

    // Every button that can be pressed is big enough to hit with a thumb: its shorter side at
    // least 6% of the window's shorter side (43 pixels on a 720-pixel side), at any window shape.
    static void ExpectThumbSizedButtons(const std::string& screen) {
        const float least =
            0.06f * static_cast<float>(std::min(tw::Device::screenWidth(), tw::Device::screenHeight()));
        for (const tw::Button* b : MenuFocus::Pressable(*tw::SceneManager::ActiveScene())) {
            const tw::Rect r = b->ScreenRect();
            EXPECT_GE(std::min(r.width, r.height), least)
                << screen << ": " << b->gameObject().name << " is " << r.width << "x" << r.height;
        }
    }

    // Through two slides of the promoted games, what the slider draws stays inside its frame: the
    // waiting picture beside it shows nowhere, however much room the window leaves.
    void ExpectPromotedGamesInsideTheirFrame() {
        tw::GameObject* slider = Object("InhouseAdSlider");
        ASSERT_NE(slider, nullptr);
        for (int step = 0; step < 48; ++step) {
            runner.StepSeconds(0.25);
            const tw::Rect frame = slider->GetComponent<tw::Widget>()->ScreenRect();
            std::vector<Element> drawn;
            Collect(*slider, drawn);
            for (const Element& e : drawn)
                EXPECT_TRUE(Within(e.rect, frame))
                    << e.path << " is drawn outside the slider at step " << step;
        }
    }

    // Tab walks the focus over every button that can be pressed on the screen.
    void ExpectTabReachesEveryButton(const std::string& screen) {
        tw::Scene& scene = *tw::SceneManager::ActiveScene();
        const std::vector<tw::Button*> pressable = MenuFocus::Pressable(scene);
        if (pressable.empty()) return;
        MenuFocus* focus = nullptr;
        for (MenuFocus* f : scene.FindObjectsOfType<MenuFocus>()) focus = f;
        ASSERT_NE(focus, nullptr) << screen;
        std::set<const tw::Button*> reached;
        const tw::Canvas* frameCanvas = focus->gameObject().GetComponentInParent<tw::Canvas>();
        ASSERT_NE(frameCanvas, nullptr);
        for (size_t i = 0; i < pressable.size() + 2; ++i) {
            PressKey(tw::KeyCode::Tab);
            const tw::Button* b = focus->focused();
            if (!b) continue;
            reached.insert(b);
            // The frame is drawn over the button it marks, not hidden under the button's canvas.
            if (const tw::Canvas* own = b->canvas()) {
                EXPECT_GT(frameCanvas->sortingOrder, own->sortingOrder)
                    << screen << ": the focus frame is drawn under " << b->gameObject().name;
            }
        }
        for (const tw::Button* b : pressable) {
            if (b->gameObject().GetComponentInParent<tw::ScrollRect>()) continue;
            EXPECT_TRUE(reached.count(b)) << screen << ": Tab never reaches " << b->gameObject().name;
        }
    }

    tw::HeadlessRunner runner;
};

TEST_P(MenuLayout, EveryFrontEndScreenFitsTheWindowWithNothingOverlapping) {
    runner.Load("Splash");
    runner.StepSeconds(1.0);
    Check("splash", {"Splash"});
    // A first launch's consent form over the splash, answered from the keyboard.
    std::make_shared<sdk::ads::ConsentForm>()->Show(nullptr);
    Check("consent", {"ConsentOverlay"});
    PressKey(tw::KeyCode::Return);
    runner.StepFrames(2);
    ASSERT_EQ(sdk::ads::ConsentForm::Overlay(), nullptr) << "the consent form is not answered by Enter";
    runner.StepSeconds(7.0);
    Check("title", {"Canvas"});
    PlayerData::SetLevelsCompleted(3);
    runner.StepSeconds(4.5);
    ASSERT_EQ(tw::SceneManager::ActiveSceneName(), "Mainmenu");
    runner.StepSeconds(1.0);
    Check("menu", {"MainmenuScreen"});

    // Each panel the main screen opens, and its way back.
    const struct {
        const char* open;
        const char* panel;
        const char* close;
    } panels[] = {{"SettingsButton", "SettingPanel", "SettingsCloseButton"},
                  {"ExitButton", "QuitPanel", "NoButton"},
                  {"ProfileButton", "ProfilePanel", "ProfileCloseButton"},
                  {"StatisticsButton", "StatisticsPanel", "StatisticsCloseButton"},
                  {"LeaderboardButton", "LeaderboardPanel", "LeaderboardCloseButton"}};
    for (const auto& p : panels) {
        ASSERT_TRUE(Tap(p.open)) << p.open;
        Check(p.panel, {p.panel});
        if (std::string(p.panel) == "LeaderboardPanel") ExpectPromotedGamesInsideTheirFrame();
        ASSERT_TRUE(Tap(p.close)) << p.close;
        runner.StepFrames(2);
    }

    // The garage on the owned kart, then a locked one the player cannot pay for.
    ASSERT_TRUE(Tap("PlayButton"));
    Check("garage-owned", {"GaragePanel"});
    ASSERT_TRUE(Tap("NextButton"));
    runner.StepSeconds(1.0);
    Check("garage-locked", {"GaragePanel"});
    if (Tap("BuyButton")) Check("garage-no-coins", {"GaragePanel"});
    ASSERT_TRUE(Tap("PrevButton"));
    runner.StepSeconds(1.0);

    ASSERT_TRUE(Tap("GarageNextButton"));
    Check("modes", {"ModeSelection"});
    ASSERT_TRUE(Tap("RaceModeButton"));
    Check("levels", {"LevelSelectionScreen"});
    ASSERT_TRUE(Tap("LevelsBackButton"));
    runner.StepFrames(2);
    ASSERT_TRUE(Tap("GarageNextButton"));
    runner.StepFrames(2);
    ASSERT_TRUE(Tap("BattleModeButton"));
    Check("battles", {"MultiplayerSelection"});
    ASSERT_TRUE(Tap("BattleBackButton"));
    runner.StepFrames(2);
    ASSERT_TRUE(Tap("RaceModeButton"));
    runner.StepFrames(2);
    ASSERT_TRUE(Tap("Level4"));
    runner.StepFrames(2);
    tw::GameObject* loading = Object("LoadingScreen");
    ASSERT_NE(loading, nullptr);
    if (loading->activeInHierarchy()) {
        Check("loading", {"LoadingScreen"});
        // Nothing under it can be pressed or takes the focus, the finished levels' cards scrolled
        // out of the list's view included.
        for (const tw::Button* b : MenuFocus::Pressable(*tw::SceneManager::ActiveScene()))
            ADD_FAILURE() << b->gameObject().name << " can be pressed under the loading screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuLayout,
                         ::testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{2340, 1080},
                                           Size{2400, 1080}, Size{3200, 1080}, Size{1024, 768},
                                           Size{800, 480}, Size{1280, 400}, Size{720, 1280}, Size{1080, 2400},
                                           Size{768, 1024}, Size{405, 720}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
