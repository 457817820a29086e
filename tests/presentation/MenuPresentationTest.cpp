// The main menu's presentation as the player sees it: the live backdrop, whose computer karts drive
// across the menu camera's view clear of the menu's buttons and keep coming back, and the level
// list's first scroll.
#include <algorithm>
#include <array>

#include "engine/render/Camera.h"
#include "race/PlayerData.h"
#include "tests/frontend/FrontEndFixture.h"

namespace {

class MenuBackdrop : public FrontEnd {
  protected:
    static constexpr int kW = 1280, kH = 720;
    void SetUp() override {
        FrontEnd::SetUp();
        tw::Device::SetScreenSize(kW, kH);
        OpenMenu();
    }
    // Where the middle of the kart's body falls on the screen, and whether a player sees it there:
    // in front of the camera, inside the screen and under no button.
    static bool Seen(const tw::Camera& camera, const tw::GameObject& kart) {
        const glm::vec3 p =
            camera.WorldToScreenPoint(kart.transform.position() + glm::vec3(0, 0.4f, 0), kW, kH);
        if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x > kW || p.y > kH) return false;
        for (tw::Button* b : MenuFocus::Pressable(Scene()))
            if (b->ScreenRect().Contains({p.x, p.y})) return false;
        return true;
    }
};

TEST_F(MenuBackdrop, KartsDriveAcrossTheViewClearOfTheButtonsAndKeepComingBack) {
    ASSERT_TRUE(Shown("MainmenuScreen"));
    const tw::Camera* camera = Object("MenuCamera")->GetComponent<tw::Camera>();
    ASSERT_NE(camera, nullptr);
    std::array<tw::GameObject*, 3> karts{Object("LoopKart1"), Object("LoopKart2"), Object("LoopKart3")};
    for (tw::GameObject* k : karts) ASSERT_NE(k, nullptr);

    std::array<int, 3> passes{}, sentBack{};
    std::array<bool, 3> wasSeen{};
    std::array<float, 3> lastX{};
    for (size_t i = 0; i < karts.size(); ++i) lastX[i] = karts[i]->transform.position().x;
    int emptyFrames = 0, gap = 0, longestGap = 0;
    for (int frame = 0; frame < 25 * 60; ++frame) {
        runner.StepFrame();
        int seen = 0;
        for (size_t i = 0; i < karts.size(); ++i) {
            const bool now = Seen(*camera, *karts[i]);
            seen += now;
            if (now && !wasSeen[i]) ++passes[i];
            wasSeen[i] = now;
            const float x = karts[i]->transform.position().x;
            if (x < lastX[i] - 10.0f) ++sentBack[i];
            lastX[i] = x;
        }
        gap = seen ? 0 : gap + 1;
        longestGap = std::max(longestGap, gap);
        emptyFrames += seen == 0;
    }
    // A moment between two karts is allowed; a backdrop that stays empty is not.
    EXPECT_LT(emptyFrames, 1500 / 4) << "frames out of 1500 with no kart in view";
    EXPECT_LT(longestGap, 90) << "frames in a row with no kart in view";
    for (size_t i = 0; i < karts.size(); ++i) {
        EXPECT_GE(sentBack[i], 2) << karts[i]->name << " is sent back to the start of the stretch";
        EXPECT_GE(passes[i], 2) << karts[i]->name << " comes into view again after each return";
    }
}

// The level list opened through the menu's screens as a player taps them.
class LevelListScroll : public FrontEnd {
  protected:
    void OpenLevelList() {
        tw::Device::SetScreenSize(1280, 720);
        OpenMenu();
        for (const char* name : {"PlayButton", "GarageNextButton", "RaceModeButton"})
            ASSERT_TRUE(Tap(name)) << name;
        runner.StepFrame();
        ASSERT_TRUE(Shown("LevelSelectionScreen"));
    }
    // The level whose item sits in the middle of the list, 0 when none does.
    static int CentredLevel() {
        const float middle = Object("LevelList")->GetComponent<tw::Widget>()->ScreenRect().center().x;
        for (const auto& h : MainmenuHandler::instance->levelItems())
            if (h && std::abs(h->GetComponent<tw::Widget>()->ScreenRect().center().x - middle) < 1.0f)
                return std::stoi(h->name.substr(5));
        return 0;
    }
};

// The glow round a level's card, whether it is shown.
bool Glowing(int level) {
    for (const auto& h : MainmenuHandler::instance->levelItems())
        if (h && h->name == "Level" + std::to_string(level)) {
            const tw::GameObject* glow = h->FindChild("Highlight/Glow");
            return glow && glow->activeInHierarchy();
        }
    return false;
}

TEST_F(LevelListScroll, TheNextLevelsCardGlowsForASecondEachTimeTheListShowsIt) {
    PlayerData::SetLevelsCompleted(3);
    OpenLevelList();
    EXPECT_TRUE(Glowing(4));
    for (int other : {1, 3, 5, 29}) EXPECT_FALSE(Glowing(other)) << other;
    runner.StepSeconds(0.8);
    EXPECT_TRUE(Glowing(4));
    runner.StepSeconds(0.3);
    EXPECT_FALSE(Glowing(4)) << "out after its second";

    // Back to the garage and in again: the glow starts over.
    auto reopen = [this] {
        for (const char* name : {"GarageNextButton", "RaceModeButton"}) ASSERT_TRUE(Tap(name)) << name;
        runner.StepFrame();
    };
    ASSERT_TRUE(Tap("LevelsBackButton"));
    runner.StepFrame();
    reopen();
    EXPECT_TRUE(Glowing(4));
    // Left before its time, it is out when the list shows again later, and then runs a full second.
    runner.StepSeconds(0.5);
    ASSERT_TRUE(Tap("LevelsBackButton"));
    runner.StepSeconds(2.0);
    tw::GameObject* glow = nullptr;
    for (const auto& h : MainmenuHandler::instance->levelItems())
        if (h && h->name == "Level4") glow = h->FindChild("Highlight/Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->activeSelf());
    reopen();
    runner.StepSeconds(0.8);
    EXPECT_TRUE(Glowing(4));
}

TEST_F(LevelListScroll, TheNextLevelIsCentredAndTheScrollStopsAtEitherEndOfTheList) {
    const struct {
        int completed;
        int centred;
    } cases[] = {
        {0, 1},       {3, 4}, {28, 29}, {29, 29},  // every level won: the last one stays in place
        {100000, 29},                              // a stored count far past the end
        {-4, 1},                                   // and one below the start
    };
    for (const auto& c : cases) {
        tw::PlayerPrefs::SetInt(PrefKeys::LevelsCompleted, c.completed);
        OpenLevelList();
        EXPECT_EQ(CentredLevel(), c.centred) << c.completed << " levels won";
    }
}

}  // namespace
