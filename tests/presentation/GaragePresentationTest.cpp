// The garage's presentation as the player meets it: the kart on show stands on a turntable the
// finger turns, the arrow buttons take taps on their arrows only, and going in and out of the
// garage never counts towards an interstitial (only the way into a race does).
#include <cmath>

#include "engine/ui/UiSystem.h"
#include "frontend/GarageController.h"
#include "frontend/Setcount.h"
#include "frontend/rotate_object.h"
#include "tests/frontend/FrontEndFixture.h"

namespace {

class GaragePresentation : public FrontEnd {
  protected:
    void SetUp() override {
        FrontEnd::SetUp();
        tw::Device::SetScreenSize(1280, 720);
        OpenMenu();
    }
    void OpenGarage() {
        ASSERT_TRUE(Tap("PlayButton"));
        runner.StepFrame();
        ASSERT_TRUE(Shown("KartTurntable"));
    }
    static float Yaw(const tw::GameObject& o) {
        const glm::vec3 f = o.transform.rotation() * glm::vec3(0, 0, 1);
        const float y = glm::degrees(std::atan2(f.x, f.z));
        return y < 0.0f ? y + 360.0f : y;
    }
    static GarageController& Garage() { return *Scene().FindObjectsOfType<GarageController>().front(); }
    // A press and release at one point, a frame each.
    void TapAt(glm::vec2 p) {
        tw::Input::FeedTouch(0, tw::TouchPhase::Began, p);
        runner.StepFrame();
        tw::Input::FeedTouch(0, tw::TouchPhase::Ended, p);
        runner.StepFrame();
    }
};

TEST_F(GaragePresentation, AFiftyPixelDragTurnsTheKartFiveDegreesThenItEasesBackUnlessPaused) {
    OpenGarage();
    tw::GameObject& table = *Object("KartTurntable");
    // Over the kart, clear of every button.
    const glm::vec2 at{640.0f, 330.0f};
    for (tw::Button* b : MenuFocus::Pressable(Scene()))
        ASSERT_FALSE(b->ScreenRect().Contains(at)) << b->gameObject().name;
    tw::Input::FeedTouch(3, tw::TouchPhase::Began, at);
    runner.StepFrame();
    const float held = Yaw(table);
    tw::Input::FeedTouch(3, tw::TouchPhase::Moved, at + glm::vec2(50.0f, 0.0f));
    runner.StepFrame();
    EXPECT_NEAR(Yaw(table), held - 5.0f, 1e-3f) << "to the right turns it the other way";
    tw::Input::FeedTouch(3, tw::TouchPhase::Ended, at + glm::vec2(50.0f, 0.0f));
    runner.StepFrame();

    const auto away = [&] { return std::abs(rotate_object::kRestYaw - Yaw(table)); };
    float before = away();
    for (int i = 0; i < 3; ++i) {
        runner.StepFrame();
        EXPECT_NEAR(away(), before * 0.95f, 1e-2f) << "a twentieth of the way back each frame";
        before = away();
    }
    tw::Time::timeScale = 0.0f;
    runner.StepFrames(20);
    EXPECT_NEAR(away(), before, 1e-3f) << "still while paused";
    tw::Time::timeScale = 1.0f;
    runner.StepFrames(400);
    EXPECT_LT(away(), 0.01f);
}

TEST_F(GaragePresentation, TheArrowButtonsTakeTapsOnTheirArrowsAndLetTheClearCornersThrough) {
    OpenGarage();
    runner.StepFrame();  // the masks read their pictures when they start
    ASSERT_EQ(Garage().kartSelectionCounter, 0);
    tw::GameObject* next = Object("NextButton");
    ASSERT_NE(next, nullptr);
    const tw::Rect arrow = next->FindChild("Arrow")->GetComponent<tw::Image>()->ScreenRect();
    const glm::vec2 corner{arrow.x + arrow.width * 0.05f, arrow.y + arrow.height * 0.05f};
    const tw::Widget* hit = tw::UiSystem::HitTest(Scene(), corner);
    EXPECT_TRUE(!hit || &hit->gameObject() != next) << "the arrow's clear corner";
    TapAt(corner);
    EXPECT_EQ(Garage().kartSelectionCounter, 0);
    TapAt(arrow.center());
    EXPECT_EQ(Garage().kartSelectionCounter, 1) << "the arrow itself";
}

TEST_F(GaragePresentation, GoingInAndOutOfTheGarageLeavesTheAdPacingAloneTheWayIntoARaceCounts) {
    for (int i = 0; i < 3; ++i) {
        OpenGarage();
        ASSERT_TRUE(Tap("GarageBackButton"));
        runner.StepFrame();
    }
    EXPECT_EQ(tw::PlayerPrefs::GetInt(Setcount::kKey, 0), 0);
    OpenGarage();
    for (const char* name : {"GarageNextButton", "RaceModeButton", "Level1"}) {
        ASSERT_TRUE(Tap(name)) << name;
        runner.StepFrame();
    }
    ASSERT_TRUE(Shown("LoadingScreen"));
    EXPECT_EQ(tw::PlayerPrefs::GetInt(Setcount::kKey, 0), 1);
}

}  // namespace
