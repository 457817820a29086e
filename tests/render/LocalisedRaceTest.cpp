// The race dressed for the selected country, drawn: the finish arch's banner and flag and the
// billboards' posters change with the country, and the stands' crowd, seen from the road, changes
// its frame as the race runs. The race camera is held at a fixed pose for each picture. With
// TW_SCREENSHOT_DIR set the frames are kept there (localised-race-A.png, localised-race-D.png,
// race-crowd.png).
#include <filesystem>
#include <string>

#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "localisation/LocalisationContent.h"
#include "race/GameManager.h"
#include "tests/race/RaceTestSupport.h"
#include "tests/render/RenderFixture.h"
#include "vehicle/RaceCamera.h"

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kUsTrackLevel = 15, kStandsLevel = 18;

class LocalisedRace : public rt::RenderTest {
  protected:
    glm::ivec2 WindowSize() const override { return {kW, kH}; }
    void SetUp() override {
        rt::RenderTest::SetUp();
        if (!window) return;
        ResetKeepingWindow(ResetRaceProcess);
        RaceOptions::autoplay = true;
    }
    // The race of `level`, dressed for `country` as the content would be authored for it.
    GameManager& Load(int level, Country country) {
        LocalisationContent::Shared()->selected->Selected = country;
        MainmenuHandler::levelSelected = level;
        MainmenuHandler::Mode = 1;
        MainmenuHandler::Publish(1);
        RegisterGamePlayScene();
        tw::SceneManager::LoadSceneNow("GamePlay");
        tw::Time::timeScale = 1.0f;
        return *GameManager::Live();
    }
    // The race camera taken off the kart and put at `eye`, looking at `at`.
    static tw::Camera& Pose(GameManager& gm, glm::vec3 eye, glm::vec3 at) {
        tw::RaceCamera* rig = gm.raceCamera.get();
        rig->SetEnabled(false);
        const glm::vec3 d = at - eye;
        const float yaw = std::atan2(d.x, d.z), pitch = -std::atan2(d.y, glm::length(glm::vec2(d.x, d.z)));
        rig->transform().SetPosition(eye);
        rig->transform().SetRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)) *
                                     glm::angleAxis(pitch, glm::vec3(1, 0, 0)));
        return *rig->gameObject().GetComponent<tw::Camera>();
    }
    // The next frame, drawn; kept as <name>.png when a name is given.
    tw::FramePixels Shot(const std::string& name = "") {
        tw::Engine::SetRenderer(renderer.get());
        runner.StepFrame();
        tw::Engine::SetRenderer(nullptr);
        if (const char* dir = std::getenv("TW_SCREENSHOT_DIR"); dir && *dir && !name.empty())
            renderer->SaveScreenshot((std::filesystem::path(dir) / (name + ".png")).string());
        return renderer->ReadFrame();
    }
    static tw::GameObject* Find(const std::string& name) {
        for (const auto& o : tw::SceneManager::ActiveScene()->Objects())
            if (o->name == name) return o.get();
        return nullptr;
    }
    // A box of the screen around where a world point is drawn; empty when it is off the screen.
    static rt::Box Around(const tw::Camera& camera, glm::vec3 world, int halfW, int halfH) {
        const glm::vec3 p = camera.WorldToScreenPoint(world, kW, kH);
        if (p.z <= 0 || p.x < halfW || p.y < halfH || p.x > kW - halfW || p.y > kH - halfH) return {};
        return {static_cast<int>(p.x) - halfW, static_cast<int>(p.y) - halfH, 2 * halfW, 2 * halfH};
    }
    tw::HeadlessRunner runner;
};

TEST_F(LocalisedRace, ArchBannerFlagAndPostersChangeWithTheCountry) {
    struct Look {
        tw::FramePixels frame;
        rt::Box banner, flag, poster;
    };
    auto look = [&](Country country, const std::string& name) {
        GameManager& gm = Load(kUsTrackLevel, country);
        runner.StepSeconds(9.0);  // the karts are away through the arch
        tw::GameObject* arch = Find("ArchBanner");
        tw::GameObject* poster = Find("Poster19");  // the nearest, on the camera's right
        EXPECT_TRUE(arch && poster);
        if (!arch || !poster) return Look{};
        // Behind the start line and to the left of the road, looking along it between the arch
        // and the billboards.
        const glm::vec3 line = arch->transform.position();
        const tw::Camera& camera =
            Pose(gm, line + glm::vec3(-51.5f, 3.5f, 2.0f), line + glm::vec3(0.0f, 5.0f, -16.0f));
        Look l{Shot(name), Around(camera, line + glm::vec3(0, 5.35f, 0), 24, 5),
               Around(camera, line + glm::vec3(0, 9.0f, 0), 10, 6),
               Around(camera,
                      poster->transform.position() + glm::vec3(0, 6.9f, 0) * poster->transform.localScale, 16,
                      8)};
        return l;
    };
    const Look a = look(Country::A, "localised-race-A");
    const Look d = look(Country::D, "localised-race-D");
    for (const auto& [what, box] :
         {std::pair{"arch banner", a.banner}, {"arch flag", a.flag}, {"poster", a.poster}}) {
        ASSERT_GT(box.w * box.h, 0) << what << " is in the picture";
        EXPECT_GT(rt::Differing(a.frame, d.frame, box), box.w * box.h / 3) << what << " differs by country";
    }
}

TEST_F(LocalisedRace, TheStandsCrowdIsSeenFromTheRoadChangingItsFrame) {
    GameManager& gm = Load(kStandsLevel, Country::A);
    runner.StepSeconds(9.0);
    tw::GameObject* crowd = Find("Crowd6");  // a stand by the road, clear of other scenery
    ASSERT_NE(crowd, nullptr);
    // On the road side of the stand, looking at the middle of its steps.
    const glm::vec3 at = crowd->transform.TransformPoint({0.0f, 4.0f, 1.0f});
    const glm::vec3 eye = crowd->transform.TransformPoint({0.0f, 4.5f, 26.0f});
    const tw::Camera& camera = Pose(gm, eye, at);
    const tw::FramePixels before = Shot("race-crowd");
    runner.StepSeconds(0.35);
    const tw::FramePixels after = Shot();
    const rt::Box steps = Around(camera, at, 120, 30);
    ASSERT_GT(steps.w, 0);
    EXPECT_GT(rt::Differing(before, after, steps), steps.w * steps.h / 10)
        << "the crowd moved to its next frame";
}

}  // namespace
