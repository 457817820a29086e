// The race screen as a player sees it, drawn at 1280 x 720: a race in progress shows the track,
// the karts and a legible HUD (lap, position, position list, speed, minimap); the start lights,
// the pause panel and the result panel are drawn when the race shows them. The command line's
// own screenshot run is checked end to end. With TW_SCREENSHOT_DIR set the frames are kept there.
#include <cstdio>
#include <filesystem>
#include <map>

#include <stb_image.h>

#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "race/GUIManager.h"
#include "race/GameManager.h"
#include "tests/race/RaceTestSupport.h"
#include "tests/render/RenderFixture.h"
#include "tracking/RankItemGameplay.h"
#include "vehicle/CarController.h"
#include "vehicle/RaceCamera.h"

namespace {

using rt::Box;
using rt::Pixel;

constexpr int kW = 1280, kH = 720;

class RaceScreen : public rt::RenderTest {
  protected:
    glm::ivec2 WindowSize() const override { return {kW, kH}; }

    void SetUp() override {
        rt::RenderTest::SetUp();
        if (!window) return;
        ResetKeepingWindow(ResetRaceProcess);
        RaceOptions::autoplay = true;
        gm = &LoadRace(1);
        MainmenuHandler::instance->FlagsSPrites = {
            "Flag_INDIA", "Flag_THAILAND", "Flag_UAE", "Flag_SOUTHKOREA", "Flag_BRAZIL",
            "Flag_US",    "Flag_07",       "Flag_08",  "Flag_09",         "Flag_10",
            "Flag_11",    "Flag_12",       "Flag_13",  "Flag_14"};
    }

    // Game time runs without drawing until `seconds`; then one frame is drawn as the game would.
    tw::FramePixels DrawAt(double seconds) {
        runner.StepUntil([&] { return tw::Time::timeSinceLevelLoad >= seconds; }, 60L * 600);
        return Frame();
    }
    tw::FramePixels Frame() {
        tw::Engine::SetRenderer(renderer.get());
        runner.StepFrame();
        tw::Engine::SetRenderer(nullptr);
        return renderer->ReadFrame();
    }
    void Keep(const std::string& name) {
        if (const char* dir = std::getenv("TW_SCREENSHOT_DIR"); dir && *dir)
            renderer->SaveScreenshot((std::filesystem::path(dir) / name).string());
    }
    static Box Of(const tw::Handle<tw::Text>& t) { return rt::Inside(t->ScreenRect()); }

    GameManager* gm = nullptr;
    tw::HeadlessRunner runner;
};

TEST_F(RaceScreen, RaceInProgressShowsTrackKartsAndALegibleHud) {
    const tw::FramePixels f = DrawAt(25.0);
    Keep("race.png");
    ASSERT_EQ(gm->gameState, GameState::GamePlay);
    EXPECT_GT(rt::Variance(f, {0, 0, kW, kH}), 400.0) << "a picture, not a flat colour";
    EXPECT_GT(rt::Variance(f, {0, kH / 2, kW, kH / 2}), 100.0) << "the road and its surroundings";

    // The player's kart in its colour where the camera says it is.
    tw::CarController* car = gm->GetCurrentKart();
    ASSERT_NE(car, nullptr);
    const tw::Camera* eye = gm->raceCamera->GetComponent<tw::Camera>();
    const glm::vec3 at = eye->WorldToScreenPoint(car->transform().position() + glm::vec3(0, 0.4f, 0), kW, kH);
    const int kart = rt::Count(f, {static_cast<int>(at.x) - 150, static_cast<int>(at.y) - 100, 300, 200},
                               [](Pixel p) { return p.r > 150 && p.g < 110 && p.b < 90; });
    EXPECT_GT(kart, 800) << "the red kart under the camera";

    // The minimap: the map camera's picture of the road, in its corner of the screen.
    const tw::Rect map = GUIManager::MiniMapRect(kW, kH);
    EXPECT_GT(rt::Variance(f, rt::Inside(map, 4)), 60.0);

    // Every HUD text is really drawn: blank them and their rectangles change.
    std::map<std::string, tw::Text*> texts = {{"lap", gm->lapsCountText.get()},
                                              {"position", gm->positionText.get()}};
    ASSERT_NE(gm->rankItemGameplay.size(), 0u);
    texts["first in the list"] = gm->rankItemGameplay[0]->driverName.get();
    texts["last in the list"] = gm->rankItemGameplay[5]->driverName.get();
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    for (tw::Text* t : scene.FindObjectsOfType<tw::Text>())
        if (t->gameObject().name == "Speed") texts["speed"] = t;
    ASSERT_EQ(texts.size(), 5u);
    std::map<std::string, std::string> kept;
    for (auto& [what, t] : texts) {
        ASSERT_NE(t, nullptr) << what;
        EXPECT_FALSE(t->text.empty()) << what;
        kept[what] = t->text;
        t->text.clear();
    }
    renderer->RenderFrame(scene);
    const tw::FramePixels blank = renderer->ReadFrame();
    for (auto& [what, t] : texts) {
        const Box box = rt::Inside(t->ScreenRect());
        EXPECT_GT(rt::Differing(f, blank, box), 40) << what << " \"" << kept[what] << "\" is not drawn";
        // Legible: light letters with a dark rim.
        EXPECT_GT(rt::Count(f, box, [](Pixel p) { return std::max({p.r, p.g, p.b}) > 200; }), 20) << what;
        EXPECT_GT(rt::Count(f, box, [](Pixel p) { return p.r + p.g + p.b < 150; }), 20) << what;
        t->text = kept[what];
    }
    EXPECT_EQ(rt::Differing(f, blank, {kW / 2 - 200, 200, 400, 100}), 0) << "nothing else changed";
}

TEST_F(RaceScreen, StartLightsPausePanelAndResultPanelAreDrawn) {
    const auto lights = [&] {
        std::vector<tw::Image*> out;
        for (int i = 1; i <= 3; ++i)
            out.push_back(
                gm->lightParentObj->FindChild("Light" + std::to_string(i))->GetComponent<tw::Image>());
        return out;
    };
    tw::FramePixels f = DrawAt(4.0);
    Keep("start-lights.png");
    for (tw::Image* light : lights())
        EXPECT_GT(
            rt::Count(f, rt::Inside(light->ScreenRect(), 10), [](Pixel p) { return p.r > 180 && p.g < 120; }),
            300)
            << "red light";

    DrawAt(12.0);
    ASSERT_EQ(gm->gameState, GameState::GamePlay);
    const tw::FramePixels playing = Frame();
    gm->PauseButton();
    f = Frame();
    Keep("pause.png");
    tw::GameObject* pause = gm->pausePannel.get();
    ASSERT_TRUE(pause->activeInHierarchy());
    const tw::Text* title = pause->FindChild("Title")->GetComponent<tw::Text>();
    EXPECT_GT(rt::Count(f, rt::Inside(title->ScreenRect()), [](Pixel p) { return p.r + p.g + p.b > 600; }),
              200);
    double before = 0, after = 0;
    for (int y = 0; y < kH; y += 8)
        for (int x = 0; x < kW; x += 8) {
            const Pixel a = rt::At(playing, x, y), b = rt::At(f, x, y);
            before += a.r + a.g + a.b;
            after += b.r + b.g + b.b;
        }
    EXPECT_LT(after, before * 0.5) << "the panel darkens the race behind it";
    const tw::Button* resume = pause->FindChild("ResumeButton")->GetComponent<tw::Button>();
    const Pixel button = rt::At(f, static_cast<int>(resume->ScreenRect().x + 20),
                                static_cast<int>(resume->ScreenRect().center().y));
    EXPECT_GT(button.r, 180) << "orange resume button";
    gm->ResumeButton();

    ASSERT_TRUE(runner.StepUntil([&] { return gm->resultPanelShown(); }, 60L * 300));
    runner.StepSeconds(3.0);
    f = Frame();
    Keep("result.png");
    tw::GameObject* win = gm->winPannel.get();
    ASSERT_TRUE(win->activeInHierarchy());
    const tw::Text* complete = win->FindChild("Title")->GetComponent<tw::Text>();
    EXPECT_GT(rt::Count(f, rt::Inside(complete->ScreenRect()),
                        [](Pixel p) { return p.r > 200 && p.g > 150 && p.b < 90; }),
              200)
        << "the gold title";
    EXPECT_GT(rt::Variance(f, rt::Inside(gm->winPannelRankingList->GetComponent<tw::Widget>()->ScreenRect())),
              200.0)
        << "the rows of results";
}

// What the issue asks of the command line, run as a player would (real clock, real window).
TEST(RaceScreenshot, CommandLineSavesALegibleFrameOfTheRaceInProgress) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tw-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "shot.png").string();
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(TW_BINARY) +
                            " --level 1 --autoplay --seconds 25 --log-level error --screenshot " + shot +
                            " --data-dir " + (dir / "data").string() + " > " + (dir / "log.txt").string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << cmd;
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << "no PNG at " << shot;
    tw::FramePixels f{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4)};
    stbi_image_free(data);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_GT(rt::Variance(f, {0, 0, w, h}), 400.0);
    // The lap counter's corner (canvas 1280 x 720, so these are its own units): white text, dark rim.
    const Box lap{20, 40, 150, 50};
    EXPECT_GT(rt::Count(f, lap, [](Pixel p) { return p.r + p.g + p.b > 600; }), 30);
    EXPECT_GT(rt::Count(f, lap, [](Pixel p) { return p.r + p.g + p.b < 150; }), 30);
    EXPECT_GT(rt::Variance(f, rt::Inside(GUIManager::MiniMapRect(kW, kH), 4)), 60.0) << "the minimap";
    std::filesystem::remove_all(dir);
}

}  // namespace
