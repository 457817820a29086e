// The front end as a player sees it, drawn at a desktop size and two phone-like sizes: the
// splash, the main menu, the level list scrolled to the next level and the settings with the
// sound switch. Every shown text sits on the screen at a readable size and no two buttons that
// can be pressed overlap. With TW_SCREENSHOT_DIR set the frames are kept there.
#include <cstdlib>
#include <filesystem>

#include "app/GameScenes.h"
#include "engine/HeadlessRunner.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/ui/Widgets.h"
#include "frontend/MenuFocus.h"
#include "race/PlayerData.h"
#include "race/RaceOptions.h"
#include "scenes/GameReset.h"
#include "tests/render/RenderFixture.h"

namespace {

// One screen size the suite runs at, with the suffix that keeps its screenshots apart from those
// of the other sizes.
struct Size {
    int w, h;
    // The 1280 x 720 run uses an empty suffix, so it writes "menu.png" where the 2340 x 1080 run
    // writes "menu-2340x1080.png".
    const char* name;
};

class MenuScreens : public rt::RenderTest, public ::testing::WithParamInterface<Size> {
  protected:
    glm::ivec2 WindowSize() const override { return {GetParam().w, GetParam().h}; }

    void SetUp() override {
        rt::RenderTest::SetUp();
        // With no window there is nothing to draw on, so the game setup is left out.
        if (!window) return;
        // The reset comes first so that it cannot undo the content folder and the scene
        // registrations made after it.
        ResetKeepingWindow(ResetGameProcess);
        RaceOptions::contentDir = TW_SOURCE_DIR "/content";
        RegisterGameScenes();
    }

    // The renderer is attached for this one step only; the other steps of the runner go undrawn.
    // Taking a picture therefore also moves the game on by a frame.
    tw::FramePixels Frame() {
        tw::Engine::SetRenderer(renderer.get());
        runner.StepFrame();
        tw::Engine::SetRenderer(nullptr);
        return renderer->ReadFrame();
    }
    // Saves what the renderer holds, not a frame passed in, so call it right after Frame(). An
    // unset or empty variable saves nothing.
    void Keep(const std::string& screen) {
        if (const char* dir = std::getenv("TW_SCREENSHOT_DIR"); dir && *dir)
            renderer->SaveScreenshot(
                (std::filesystem::path(dir) / (screen + GetParam().name + ".png")).string());
    }
    // Only a button the player could press now is found, so false also means that it is there but
    // not pressable. It returns straight after the click, before the list can be used again.
    static bool Tap(const std::string& name) {
        for (tw::Button* b : MenuFocus::Pressable(*tw::SceneManager::ActiveScene()))
            if (b->gameObject().name == name) {
                b->Click();
                return true;
            }
        return false;
    }
    // The search starts at the parent, so an object that carries the ScrollRect itself does not
    // count as inside it.
    static bool InScroll(const tw::GameObject& o) {
        for (const tw::GameObject* p = o.parent(); p; p = p->parent())
            if (p->GetComponent<tw::ScrollRect>()) return true;
        return false;
    }

    // What a player can read: texts on the screen and large enough, buttons apart.
    void ExpectLegible(const tw::FramePixels& f, const std::string& screen) {
        const float w = static_cast<float>(GetParam().w), h = static_cast<float>(GetParam().h);
        EXPECT_GT(rt::Variance(f, {0, 0, f.width, f.height}), 100.0)
            << screen << ": a picture, not a flat colour";
        tw::Scene& scene = *tw::SceneManager::ActiveScene();
        int texts = 0;
        for (tw::Text* t : scene.FindObjectsOfType<tw::Text>()) {
            // Scrolled content may rightly lie off the screen, so its texts are not measured or
            // counted.
            if (!t->isActiveAndEnabled() || t->text.empty() || InScroll(t->gameObject())) continue;
            ++texts;
            const tw::Rect r = t->ScreenRect();
            const std::string what = screen + " '" + t->text + "'";
            EXPECT_GE(r.x, -1.0f) << what;
            EXPECT_GE(r.y, -1.0f) << what;
            EXPECT_LE(r.x + r.width, w + 1.0f) << what;
            EXPECT_LE(r.y + r.height, h + 1.0f) << what;
            // Font size times canvas scale gives the drawn height in pixels: size 20 at scale 0.6
            // is 12 and passes, size 18 is 10.8 and fails.
            EXPECT_GE(t->fontSize * t->canvas()->ScaleFactor(), 11.0f) << what << " is too small to read";
        }
        EXPECT_GT(texts, 2) << screen;
        const auto buttons = MenuFocus::Pressable(scene);
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                if (InScroll(buttons[i]->gameObject()) || InScroll(buttons[j]->gameObject())) continue;
                const tw::Rect a = buttons[i]->ScreenRect(), b = buttons[j]->ScreenRect();
                // Two boxes are apart when one ends before the other starts on either axis, with
                // one pixel of slack. A box ending at x = 150 is clear of one starting at 149, but
                // not of one starting at 148 unless they are apart in height.
                const bool apart = a.x + a.width <= b.x + 1 || b.x + b.width <= a.x + 1 ||
                                   a.y + a.height <= b.y + 1 || b.y + b.height <= a.y + 1;
                EXPECT_TRUE(apart) << screen << ": " << buttons[i]->gameObject().name << " overlaps "
                                   << buttons[j]->gameObject().name;
            }
    }

    tw::HeadlessRunner runner;
};

TEST_P(MenuScreens, SplashMenuLevelListAndSettingsAreLegible) {
    runner.Load("Splash");
    runner.StepSeconds(1.0);
    tw::FramePixels f = Frame();
    Keep("splash");
    ExpectLegible(f, "splash");
    runner.StepSeconds(7.0);
    f = Frame();
    Keep("splash-loading");
    ExpectLegible(f, "splash behind the picture");

    // Set before the main menu opens: with three levels done, Level4 is the next one, which the
    // card check at the end relies on.
    PlayerData::SetLevelsCompleted(3);
    runner.StepSeconds(4.5);
    // The waits so far add up to 12.5 seconds, by which time the splash must have handed over to
    // the menu.
    ASSERT_EQ(tw::SceneManager::ActiveSceneName(), "Mainmenu");
    runner.StepSeconds(1.0);
    f = Frame();
    Keep("menu");
    ExpectLegible(f, "main menu");

    ASSERT_TRUE(Tap("SettingsButton"));
    runner.StepFrames(2);
    f = Frame();
    Keep("settings");
    ExpectLegible(f, "settings");
    ASSERT_TRUE(Tap("SettingsCloseButton"));

    for (const char* step : {"PlayButton", "GarageNextButton", "RaceModeButton"}) {
        ASSERT_TRUE(Tap(step)) << step;
        runner.StepFrames(2);
    }
    f = Frame();
    Keep("levels");
    ExpectLegible(f, "level list");
    // The next level's card is in the middle, with an open one to its left and a locked one to its right.
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    tw::GameObject* next = nullptr;
    for (const auto& o : scene.Objects())
        if (o->name == "Level4") next = o.get();
    ASSERT_NE(next, nullptr);
    const tw::Rect card = next->GetComponent<tw::Image>()->ScreenRect();
    // The card's middle may be two pixels off: at 1280 wide it must lie between 638 and 642.
    EXPECT_NEAR(card.center().x, GetParam().w / 2.0f, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuScreens,
                         ::testing::Values(Size{1280, 720, ""}, Size{2340, 1080, "-2340x1080"},
                                           Size{800, 480, "-800x480"}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the dashed suffix in Size cannot serve here.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
