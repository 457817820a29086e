/*
 * Feeds fingers, keys and stick axes into the input layer and checks what reaches the kart's
 * throttle, steering and brake. A scene holds four touch buttons and one kart with a
 * PlayerCarInput, which turns the input state into kart inputs as frames run. The controller type
 * decides whether touch counts, while keys and axes work with both types tested. Fed input stays
 * down until it is released, so tests let go of it, or carry it over on purpose, between steps.
 * Other tests cover who has the wheel when a race stop or a computer driver steps in, and how held
 * keys ramp the steering.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/ui/Widget.h"
#include "tests/vehicle/VehicleTestWorld.h"
#include "vehicle/AIDriver.h"
#include "vehicle/PlayerCarInput.h"
#include "vehicle/WaypointRoute.h"

namespace tw::testing {
namespace {

// The race screen's four touch controls over a kart the player drives.
class ControlsTest : public VehicleWorld {
  protected:
    using Control = TouchControlButton::Control;
    CarController* car = nullptr;
    TouchControlButton* buttons[4] = {};

    void BuildControls() {
        Build([&](Scene& s) {
            GameObject* canvas = s.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            // Button() uses the control's numeric value as an index into buttons, so this order
            // has to match the enum values.
            const Control order[4] = {Control::Left, Control::Right, Control::Gas, Control::Brake};
            for (int i = 0; i < 4; ++i) {
                auto* b =
                    s.CreateObject("Button" + std::to_string(i), canvas)->AddComponent<TouchControlButton>();
                b->control = order[i];
                // The anchors fall at 0.125, 0.375, 0.625 and 0.875 of the width, one in the
                // middle of each quarter.
                b->SetAnchor({0.125f + 0.25f * static_cast<float>(i), 0.8f});
                b->sizeDelta = {150.0f, 150.0f};
                buttons[i] = b;
            }
            car = AddKart(s, {0, 0, 0}, 0.0f);
            car->gameObject().AddComponent<PlayerCarInput>();
        });
    }
    TouchControlButton& Button(Control c) { return *buttons[static_cast<int>(c)]; }
    static glm::vec2 Centre(const TouchControlButton& b) { return b.ScreenRect().center(); }
    // Feeds one touch event and runs a frame, so the buttons and the kart have reacted by the time
    // it returns.
    static void Touch(int finger, TouchPhase phase, glm::vec2 at) {
        Input::FeedTouch(finger, phase, at);
        Engine::Frame(1.0f / 60.0f);
    }
};

TEST_F(ControlsTest, ButtonIsPressedWhileAnyFingerThatWentDownOnItHolds) {
    BuildControls();
    TouchControlButton& gas = Button(Control::Gas);
    const glm::vec2 at = Centre(gas);

    Touch(1, TouchPhase::Began, at);
    EXPECT_TRUE(gas.pressed());
    EXPECT_TRUE(TouchControlButton::IsPressed(Control::Gas));
    EXPECT_FALSE(TouchControlButton::IsPressed(Control::Brake));

    // The small offset still lands on the same button. Finger 1 then lifts while finger 2 is down,
    // which a plain on/off flag would take for a release.
    Touch(2, TouchPhase::Began, at + glm::vec2(10.0f, 0.0f));
    Touch(1, TouchPhase::Ended, at);
    EXPECT_TRUE(gas.pressed()) << "the second finger still holds it";

    // Sliding off the button keeps it held: only a lift lets go.
    Touch(2, TouchPhase::Moved, {5.0f, 5.0f});
    EXPECT_TRUE(gas.pressed());

    Touch(2, TouchPhase::Canceled, {5.0f, 5.0f});
    EXPECT_FALSE(gas.pressed()) << "a cancelled touch is a lift";
    EXPECT_FALSE(TouchControlButton::IsPressed(Control::Gas));
}

TEST_F(ControlsTest, SwitchingAButtonOffReleasesIt) {
    BuildControls();
    TouchControlButton& left = Button(Control::Left);
    Touch(3, TouchPhase::Began, Centre(left));
    ASSERT_TRUE(TouchControlButton::IsPressed(Control::Left));

    // No frame runs before the next check, so switching the object off must itself clear the
    // press.
    left.gameObject().SetActive(false);
    EXPECT_FALSE(TouchControlButton::IsPressed(Control::Left));
    left.gameObject().SetActive(true);
    EXPECT_FALSE(left.pressed()) << "the finger that held it before does not count again";
    // Finger 3 was forgotten when the button went off, so its late lift must change nothing.
    Touch(3, TouchPhase::Ended, Centre(left));
    EXPECT_FALSE(left.pressed());
}

TEST_F(ControlsTest, TouchControlsDriveOnlyWithTheMobileControllerType) {
    BuildControls();
    Touch(1, TouchPhase::Began, Centre(Button(Control::Gas)));
    Touch(2, TouchPhase::Began, Centre(Button(Control::Right)));
    EXPECT_EQ(car->throttleInput, 0.0f) << "keyboard type ignores the touch controls";

    // Both fingers are still down from before, and the switch makes them count without a new
    // press.
    VehicleInput::SetControllerType(ControllerType::Mobile);
    Run(0.1f);
    EXPECT_EQ(car->throttleInput, 1.0f);
    // Near standstill the full lock is reached within 0.1 s; at speed a digital press would still
    // be ramping in.
    EXPECT_EQ(car->steerInput, 1.0f);
    Run(2.0f);
    EXPECT_GT(car->forwardSpeed(), 5.0f);

    // Brake slows a moving kart, then backs it up once it has stopped.
    Touch(1, TouchPhase::Ended, Centre(Button(Control::Gas)));
    Touch(4, TouchPhase::Began, Centre(Button(Control::Brake)));
    // The single frame inside Touch is enough for the brake to reach the kart.
    EXPECT_EQ(car->brakeInput, 1.0f);
    Run(3.0f);
    EXPECT_LT(car->forwardSpeed(), -0.5f);
}

TEST_F(ControlsTest, KeyboardAndGamepadAxesDriveInEitherControllerType) {
    BuildControls();
    for (ControllerType type : {ControllerType::Keyboard, ControllerType::Mobile}) {
        VehicleInput::SetControllerType(type);
        Input::FeedKey(KeyCode::W, true);
        Input::FeedKey(KeyCode::Left, true);
        Input::FeedKey(KeyCode::Space, true);
        Run(0.1f);
        EXPECT_EQ(car->throttleInput, 1.0f);
        EXPECT_EQ(car->steerInput, -1.0f);
        EXPECT_EQ(car->brakeInput, 1.0f);
        // Lets go of the three keys so that the axis alone sets the throttle below, and the brake
        // falls back to 0.
        Input::ReleaseAll();
        Input::FeedAxis("Vertical", -0.5f);
        Run(0.1f);
        EXPECT_FLOAT_EQ(car->throttleInput, -0.5f);
        EXPECT_EQ(car->brakeInput, 0.0f);
        // Centres the stick again, or the second controller type would start with it still pulled
        // back.
        Input::FeedAxis("Vertical", 0.0f);
    }
}

TEST_F(ControlsTest, PlayerInputStandsAsideForAutoplayAndForARaceStop) {
    BuildControls();
    Input::FeedKey(KeyCode::Up, true);
    Run(0.1f);
    ASSERT_EQ(car->throttleInput, 1.0f);

    // The race stops the kart: hard brake and no control. The held key changes nothing.
    car->brakeInput = 20000.0f;
    car->canControl = false;
    car->throttleInput = 0.0f;
    // Up is still held. If the player input went on writing, the throttle would return to 1 and
    // the brake would lose its 20000.
    Run(0.5f);
    EXPECT_EQ(car->brakeInput, 20000.0f);
    EXPECT_EQ(car->throttleInput, 0.0f);

    // Autoplay: a computer driver on the player's kart has the wheel.
    car->brakeInput = 0.0f;
    car->canControl = true;
    auto* ai = car->gameObject().AddComponent<AIDriver>();
    ai->skill = 1.0f;
    // Drops Up before Down is pressed. Down would give a throttle of -1 if the keys were heard, so
    // the 0 below shows that the computer driver has the wheel.
    Input::ReleaseAll();
    Input::FeedKey(KeyCode::Down, true);
    Run(0.5f);
    EXPECT_EQ(car->throttleInput, 0.0f) << "a driver without a route waits on the brake";
    EXPECT_GT(car->brakeInput, 0.0f);
    // Disabling the driver is enough to give the wheel back; its component stays on the kart, and
    // Down is still held.
    ai->SetEnabled(false);
    Run(0.1f);
    EXPECT_EQ(car->throttleInput, -1.0f);
}

TEST_F(ControlsTest, ActivePlayerVehicleFollowsTheEnabledPlayerKart) {
    BuildControls();
    EXPECT_EQ(PlayerVehicle::Active(), car);
    car->gameObject().SetActive(false);
    // Checked without a frame in between: the active vehicle must change as soon as the object is
    // switched off or on.
    EXPECT_EQ(PlayerVehicle::Active(), nullptr);
    car->gameObject().SetActive(true);
    EXPECT_EQ(PlayerVehicle::Active(), car);
    // The car pointer must not be used after this. The run gives the destruction time to take
    // effect before the check.
    car->gameObject().scene().Destroy(&car->gameObject());
    Run(0.1f);
    EXPECT_EQ(PlayerVehicle::Active(), nullptr);
}

// Keys and buttons are full or nothing; the kart makes a correction of a tap and a turn of a hold,
// turning less the faster it goes. The stick steers as far as it is pushed.
struct SteerCase {
    const char* what;
    float kmh;               // speed when the key goes down
    float holdSeconds;       // how long the key is held
    float minTurn, maxTurn;  // heading change in degrees one second after the press
};
class DigitalSteering : public ControlsTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(DigitalSteering, ATapCorrectsAndAHoldTurns) {
    const SteerCase& c = GetParam();
    BuildControls();
    // Steering weakens with speed, so the turn bounds in the table belong to this top speed rather
    // than to the kart's default.
    car->topSpeedKmh = 95.0f;
    // The 75 km/h cases keep the throttle on to hold their speed; the 25 km/h case coasts.
    Input::FeedKey(KeyCode::Up, c.kmh > 50.0f);
    // Velocity is in metres per second: 75 km/h becomes about 20.8 and 25 km/h about 6.9.
    car->rigidbody()->SetVelocity({0.0f, 0.0f, c.kmh / 3.6f});
    Run(0.05f);
    Input::FeedKey(KeyCode::Right, true);
    Run(c.holdSeconds);
    Input::FeedKey(KeyCode::Right, false);
    // Fills up the rest of the second, so every case is measured at the same moment: a tap of 0.12
    // s is followed by 0.88 s, a full hold by nothing.
    Run(1.0f - c.holdSeconds);
    // The kart starts at yaw 0, so its heading is the turn itself.
    const float turn = car->transform().yawDegrees();
    EXPECT_GT(turn, c.minTurn) << c.what;
    EXPECT_LT(turn, c.maxTurn) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, DigitalSteering,
                         ::testing::Values(SteerCase{"short tap at 75 km/h", 75.0f, 0.12f, 0.5f, 6.0f},
                                           SteerCase{"long tap at 75 km/h", 75.0f, 0.4f, 3.0f, 22.0f},
                                           SteerCase{"hold through a hairpin at 25 km/h", 25.0f, 1.0f, 70.0f,
                                                     140.0f}));

TEST_F(ControlsTest, DigitalSteeringRampsInWhileTheStickSteersAtOnce) {
    BuildControls();
    // 20 m/s is 72 km/h, fast enough for the speed-dependent limit on a held key to show.
    car->rigidbody()->SetVelocity({0.0f, 0.0f, 20.0f});
    Input::FeedKey(KeyCode::Up, true);
    Run(0.05f);
    Input::FeedKey(KeyCode::Left, true);
    // Exactly one frame, to catch the ramp at its first step. A longer run would hide the
    // difference from the stick.
    Engine::Frame(1.0f / 60.0f);
    const float first = car->steerInput;
    EXPECT_LT(first, 0.0f);
    EXPECT_GT(first, -0.2f) << "the key turns the wheels in over a moment";
    Run(0.5f);
    EXPECT_LT(car->steerInput, -0.5f);
    EXPECT_GT(car->steerInput, -0.9f) << "at speed a held key keeps back part of the lock";
    Input::FeedKey(KeyCode::Left, false);
    Run(0.1f);
    EXPECT_EQ(car->steerInput, 0.0f) << "letting go straightens quickly";

    Input::FeedAxis("Horizontal", 0.5f);
    Engine::Frame(1.0f / 60.0f);
    // One frame after the push the steering equals the stick's value, with neither ramp nor speed
    // limit applied.
    EXPECT_FLOAT_EQ(car->steerInput, 0.5f);
    Input::FeedAxis("Horizontal", 0.0f);
}

}  // namespace
}  // namespace tw::testing
