/*
 * Checks the race dashboard's timer display, its out-of-time warning and its fuel gauge. The
 * fixture builds a canvas with the widgets and sounds, wires them into the Dashboard through
 * handles, and adds a player kart for the gauge to follow. Timer calls are made directly or by
 * method name and are checked at once, while the gauge is read after frames have run. The sound
 * preference mutes both warnings but leaves the out-of-time flag working.
 */
#include "vehicle/Dashboard.h"

#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "tests/vehicle/VehicleTestWorld.h"
#include "vehicle/PlayerCarInput.h"

namespace tw::testing {
namespace {

class DashboardTest : public VehicleWorld {
  protected:
    Dashboard* dash = nullptr;
    AudioSource* warning = nullptr;
    AudioSource* fuelWarning = nullptr;
    Animator* animator = nullptr;
    GameObject* timer = nullptr;
    Text* timerText = nullptr;
    Image* fuelFill = nullptr;
    CarController* car = nullptr;

    void BuildDashboard() {
        Build([&](Scene& s) {
            GameObject* canvas = s.CreateObject("dashboardCanvas");
            canvas->AddComponent<Canvas>();
            dash = canvas->AddComponent<Dashboard>();
            timer = s.CreateObject("Timer", canvas);
            timerText = timer->AddComponent<Text>();
            animator = canvas->AddComponent<Animator>();
            warning = s.CreateObject("Warning", canvas)->AddComponent<AudioSource>();
            warning->clip = "TimerWarning";
            // The warning loops, so it is still playing until something stops it, and isPlaying()
            // does not depend on the clip's length.
            warning->loop = true;
            GameObject* fuel = s.CreateObject("Fuel", canvas);
            fuelFill = fuel->AddComponent<Image>();
            fuelWarning = fuel->AddComponent<AudioSource>();
            fuelWarning->clip = "FuelWarning";
            fuelWarning->loop = true;
            // The dashboard is given handles, to whole objects here and to single components
            // below. The fixture's raw pointers serve the tests for reading results.
            dash->timerObject = timer->handle();
            dash->timerText = timerText->HandleAs<Text>();
            dash->animator = animator->HandleAs<Animator>();
            dash->warningSound = warning->HandleAs<AudioSource>();
            dash->fuelIndicator = fuel->handle();
            dash->fuelFill = fuelFill->HandleAs<Image>();
            dash->fuelWarningSound = fuelWarning->HandleAs<AudioSource>();
            car = AddKart(s, {0, 0, 0}, 0.0f);
            // PlayerCarInput is what makes this kart the active player vehicle, and so the one
            // whose fuel the gauge shows.
            car->gameObject().AddComponent<PlayerCarInput>();
        });
    }
};

TEST_F(DashboardTest, TimerOperationsAreReachableByName) {
    BuildDashboard();
    // The method is looked up by its text name, so renaming it in Dashboard would still compile
    // and fail at this call.
    dash->CallMethod("TimerDisplayStatus", false);
    EXPECT_FALSE(timer->activeSelf());
    dash->CallMethod("TimerDisplayStatus", true);
    EXPECT_TRUE(timer->activeSelf());
    // std::string is spelled out because a bare literal would be passed as a character pointer,
    // not as a string.
    dash->CallMethod("SetTimer", std::string("01 : 05"));
    EXPECT_EQ(timerText->text, "01 : 05");
}

TEST_F(DashboardTest, OutOfTimerCheckRaisesTheFlagAndStartsAndStopsTheWarning) {
    BuildDashboard();
    dash->OutOfTimerCheck(true);
    EXPECT_TRUE(dash->outOfTime());
    EXPECT_TRUE(animator->GetBool("OutOfTime"));
    EXPECT_TRUE(warning->isPlaying());

    // Called again every frame: the warning keeps playing, it is not restarted from the top.
    warning->Stop();
    warning->Play();
    dash->CallMethod("OutOfTimerCheck", true);
    EXPECT_TRUE(warning->isPlaying());

    dash->OutOfTimerCheck(false);
    EXPECT_FALSE(dash->outOfTime());
    EXPECT_FALSE(animator->GetBool("OutOfTime"));
    EXPECT_FALSE(warning->isPlaying());
}

TEST_F(DashboardTest, SoundCheckZeroKeepsTheWarningsSilent) {
    // Written before the scene is built, so the preference is in place however early the dashboard
    // reads it.
    PlayerPrefs::SetInt("SoundCheck", 0);
    BuildDashboard();
    dash->OutOfTimerCheck(true);
    EXPECT_TRUE(animator->GetBool("OutOfTime")) << "the flag is raised all the same";
    EXPECT_FALSE(warning->isPlaying());

    // Consumption on and an empty tank are the conditions that sound the fuel warning in the gauge
    // test, so the silence here comes from the preference.
    car->fuelConsumption = true;
    car->fuelTank = 0.0f;
    Run(0.1f);
    EXPECT_FALSE(fuelWarning->isPlaying());
}

TEST_F(DashboardTest, FuelGaugeFollowsTheActiveKartAndWarnsWhenEmpty) {
    BuildDashboard();
    car->fuelTankCapacity = 12.0f;
    car->fuelTank = 3.0f;
    Run(0.1f);
    // 3 of 12 is a quarter.
    EXPECT_FLOAT_EQ(fuelFill->fillAmount, 0.25f);
    EXPECT_FALSE(fuelWarning->isPlaying());

    car->fuelConsumption = true;
    car->fuelTank = 0.0f;
    Run(0.1f);
    EXPECT_FLOAT_EQ(fuelFill->fillAmount, 0.0f);
    EXPECT_TRUE(fuelWarning->isPlaying());

    car->fuelTank = 14.0f;  // a can collected over the brim
    // One frame is enough to silence the warning. 14 of 12 would be about 1.17, so the fill has to
    // be kept to 1, whether by the gauge or by the kart trimming its tank first.
    Run(1.0f / 60.0f);
    EXPECT_LE(fuelFill->fillAmount, 1.0f);
    EXPECT_FALSE(fuelWarning->isPlaying());

    // Bad tuning (no capacity) reads as an empty gauge rather than garbage.
    car->fuelTankCapacity = 0.0f;
    Run(0.1f);
    // Dividing by a capacity of 0 would give infinity or NaN, and neither passes as equal to 0.
    EXPECT_FLOAT_EQ(fuelFill->fillAmount, 0.0f);
}

}  // namespace
}  // namespace tw::testing
