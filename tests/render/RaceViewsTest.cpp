// What the player sees from each camera view the CAM button gives, on the screen shapes the game is
// played on: the player's own kart keeps to the bottom of the picture, and the road a few metres
// ahead of its nose is in sight rather than behind its bodywork. The kart's share of the picture
// is found by drawing the same frame again with the kart left out.
#include <filesystem>
#include <string>

#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "race/GameManager.h"
#include "tests/render/RaceWindowFixture.h"
#include "vehicle/CarController.h"
#include "vehicle/RaceCamera.h"

namespace {

constexpr float kNose = 1.2f;  // metres from the kart's middle to the front of its nose

struct ViewCase {
    const char* view;
    int presses;  // of the CAM button after the start
    float ahead;  // metres beyond the nose from which the middle of the road must be in sight
    int w, h;
};

class RaceViews : public rt::RaceWindowTest<ViewCase> {
  protected:
    tw::HeadlessRunner runner;
};

TEST_P(RaceViews, TheKartKeepsToTheBottomAndTheRoadAheadIsInSight) {
    const ViewCase& c = GetParam();
    MainmenuHandler::levelSelected = 1;  // opens on a long straight
    MainmenuHandler::Mode = 1;
    MainmenuHandler::Publish(1);
    RegisterGamePlayScene();
    tw::SceneManager::LoadSceneNow("GamePlay");
    tw::Time::timeScale = 1.0f;
    GameManager& gm = *GameManager::Live();
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    runner.StepSeconds(9.0);
    tw::GameObject* button = scene.Find("CameraButton");
    ASSERT_NE(button, nullptr);
    for (int i = 0; i < c.presses; ++i) button->GetComponent<tw::Button>()->Click();
    runner.StepSeconds(1.5);
    tw::CarController* car = gm.GetCurrentKart();
    ASSERT_GT(car->speed(), 30.0f) << "under way down the straight";

    tw::Engine::SetRenderer(renderer.get());
    runner.StepFrame();
    tw::Engine::SetRenderer(nullptr);
    const tw::FramePixels seen = renderer->ReadFrame();
    if (const char* dir = std::getenv("TW_SCREENSHOT_DIR"); dir && *dir)
        renderer->SaveScreenshot(
            (std::filesystem::path(dir) /
             (std::string("view-") + c.view + "-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png"))
                .string());
    for (tw::MeshRenderer* r : car->gameObject().GetComponentsInChildren<tw::MeshRenderer>())
        r->SetEnabled(false);
    renderer->RenderFrame(scene);
    const tw::FramePixels without = renderer->ReadFrame();
    ASSERT_EQ(seen.width, without.width);

    const rt::Box lowerHalf{0, seen.height / 2, seen.width, seen.height - seen.height / 2};
    const double kart =
        static_cast<double>(rt::Differing(seen, without, lowerHalf)) / (lowerHalf.w * lowerHalf.h);
    EXPECT_GT(kart, 0.01) << c.view << ": some of the kart is in the picture";
    EXPECT_LT(kart, 1.0 / 3.0) << c.view
                               << ": share of the lower half of the picture that is the player's own kart";

    // Points on the road that far beyond the nose, ahead and half a kart's width to either side.
    const tw::Camera& eye = *gm.raceCamera->GetComponent<tw::Camera>();
    for (float side : {-0.6f, 0.0f, 0.6f}) {
        const glm::vec3 road = car->transform().TransformPoint({side, 0.0f, kNose + c.ahead});
        const glm::vec3 p =
            eye.WorldToScreenPoint(road, static_cast<float>(seen.width), static_cast<float>(seen.height));
        ASSERT_GT(p.z, 0.0f) << c.view;
        EXPECT_GT(p.y, seen.height / 3.0f) << c.view << ": the road ahead is below the horizon";
        EXPECT_LT(p.y, static_cast<float>(seen.height)) << c.view << ": the road ahead is in the picture";
        const rt::Box spot{static_cast<int>(p.x) - 3, static_cast<int>(p.y) - 3, 7, 7};
        EXPECT_EQ(rt::Differing(seen, without, spot), 0)
            << c.view << ": the road " << side << " m off the middle, " << c.ahead
            << " m ahead, is hidden by the kart";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ViewsAndScreens, RaceViews,
    ::testing::Values(ViewCase{"far", 0, 10.0f, 1280, 720}, ViewCase{"near", 1, 4.0f, 1280, 720},
                      ViewCase{"far", 0, 10.0f, 2400, 1080}, ViewCase{"near", 1, 4.0f, 2400, 1080},
                      ViewCase{"far", 0, 10.0f, 720, 1280}, ViewCase{"near", 1, 4.0f, 720, 1280},
                      ViewCase{"far_again", 2, 10.0f, 1280, 720}),
    [](const auto& info) {
        return std::string(info.param.view) + "_" + std::to_string(info.param.w) + "x" +
               std::to_string(info.param.h);
    });

}  // namespace
