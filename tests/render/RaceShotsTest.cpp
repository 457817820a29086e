// The race screens drawn at a wide phone's and a desktop window's size: the race, the battle and
// the pause, fail and result panels each show their title or their HUD where the layout puts it
// (also kept as pictures: the pack just after the start and the battle's chasers with their marks).
// With TW_SCREENSHOT_DIR set the frames are kept there as <screen>-<width>x<height>.png.
#include <filesystem>
#include <string>

#include "engine/Time.h"
#include "race/GameManager.h"
#include "tests/render/RaceWindowFixture.h"

namespace {

using rt::Pixel;

struct Shape {
    int w, h;
};

class RaceShots : public rt::RaceWindowTest<Shape> {
  protected:
    GameManager& Load(int level, int mode) {
        MainmenuHandler::levelSelected = level;
        MainmenuHandler::Mode = mode;
        MainmenuHandler::Publish(mode);
        RegisterGamePlayScene();
        tw::SceneManager::LoadSceneNow("GamePlay");
        tw::Time::timeScale = 1.0f;
        return *GameManager::Live();
    }
    tw::FramePixels Shot(const std::string& name) {
        tw::Engine::SetRenderer(renderer.get());
        runner.StepFrame();
        tw::Engine::SetRenderer(nullptr);
        if (const char* dir = std::getenv("TW_SCREENSHOT_DIR"); dir && *dir)
            renderer->SaveScreenshot(
                (std::filesystem::path(dir) /
                 (name + "-" + std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h) + ".png"))
                    .string());
        return renderer->ReadFrame();
    }
    // Light letters are drawn inside the text's rectangle.
    static void ExpectDrawn(const tw::FramePixels& f, const tw::Text* t, const std::string& what) {
        ASSERT_NE(t, nullptr) << what;
        EXPECT_GT(rt::Count(f, rt::Inside(t->ScreenRect()),
                            [](Pixel p) {
                                return std::max({p.r, p.g, p.b}) > 190;
                            }),
                  30)
            << what;
    }
    static const tw::Text* TextAt(const tw::Handle<tw::GameObject>& panel, const std::string& path) {
        tw::GameObject* o = panel->FindChild(path);
        return o ? o->GetComponent<tw::Text>() : nullptr;
    }
    tw::HeadlessRunner runner;
};

TEST_P(RaceShots, EachRaceScreenIsDrawnWithItsTitleOrHud) {
    {
        GameManager& gm = Load(1, 1);
        runner.StepSeconds(3.0);
        tw::FramePixels f = Shot("start");
        ExpectDrawn(f, TextAt(gm.startAnimCanvas->parent()->handle(), "StartInfo/Goal"), "goal sentence");
        runner.StepSeconds(22.0);
        f = Shot("race");
        ExpectDrawn(f, gm.positionText.get(), "position");
        ExpectDrawn(f, gm.lapsCountText.get(), "laps");
        gm.PauseButton();
        f = Shot("pause");
        ExpectDrawn(f, TextAt(gm.pausePannel, "Title"), "pause title");
        gm.ResumeButton();
        ASSERT_TRUE(runner.StepUntil([] { return RaceReport::RaceOver(); }, 60 * 60 * 5));
        runner.StepSeconds(1.0);
        f = Shot("result");
        ExpectDrawn(f, TextAt(gm.winPannel, "Headings/TimeHeading"), "time heading");
    }
    {
        GameManager& gm = Load(2, 1);
        runner.StepSeconds(12.0);
        gm.LevelFailed();
        const tw::FramePixels f = Shot("fail");
        ExpectDrawn(f, TextAt(gm.failePanel, "Title"), "fail title");
    }
    {
        // The player's kart waits at the start, so the pack drives past it with its names and
        // places.
        RaceOptions::idle = true;
        Load(1, 1);
        runner.StepSeconds(9.0);
        Shot("pack");
        RaceOptions::idle = false;
    }
    {
        // The player's kart waits, so the chasers come past it with their health bars.
        RaceOptions::idle = true;
        Load(30, 2);
        runner.StepSeconds(12.8);
        Shot("battle-pack");
        RaceOptions::idle = false;
    }
    {
        GameManager& gm = Load(30, 2);
        runner.StepSeconds(15.0);
        tw::FramePixels f = Shot("battle");
        EXPECT_FALSE(gm.positionText->gameObject().activeInHierarchy())
            << "no place in the battle, nor its caption";
        ASSERT_TRUE(runner.StepUntil([] { return RaceReport::RaceOver(); }, 60 * 60 * 8));
        runner.StepSeconds(1.0);
        f = Shot("battle-result");
        ExpectDrawn(f, TextAt(gm.winPannel, "Title"), "battle title");
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RaceShots, ::testing::Values(Shape{1280, 720}, Shape{2340, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
