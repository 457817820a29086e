// The fuel match: the player's tank burns with the engine and an empty tank loses the race.
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "modes/FuelTrial.h"
#include "tests/modes/RaceHubWorld.h"
#include "vehicle/CarController.h"

namespace modes_test {
namespace {

// Checks that fuel burns in proportion to engine speed, only during play, and that an empty tank
// loses the race. StartMatch builds the hub with one kart, registers that kart as the hub's
// current one and then adds the fuel rule. The tests set the throttle, tank or game state between
// frames and read the tank and the hub afterwards.
class FuelMatch : public RaceHubWorld {
  protected:
    // The player's kart, released on open ground, and the fuel rule on the track.
    void StartMatch(float tank = 12.0f) {
        Build([&](tw::Scene& s) {
            tw::GameObject* kart = AddKartRoot(s, "PlayerKart", "Player", "You");
            auto* car = kart->AddComponent<tw::CarController>();
            car->fuelTankCapacity = 12.0f;
            car->fuelTank = tank;
            car->fuelConsumptionRate = 0.3f;
            car->canControl = true;
        });
        // Set only after the build, so it points at the kart in the loaded scene; the car inside
        // the lambda is a separate local.
        car = tw::SceneManager::ActiveScene()->Find("PlayerKart")->GetComponent<tw::CarController>();
        Hub().currentKart = car->HandleAs<tw::CarController>();
        trial = tw::SceneManager::ActiveScene()->CreateObject("Track")->AddComponent<FuelTrial>();
    }
    tw::CarController* car = nullptr;
    FuelTrial* trial = nullptr;
};

TEST_F(FuelMatch, BurnsSlowlyAtIdleAndFastAtHighRevs) {
    StartMatch();
    Frame();
    EXPECT_TRUE(Dash().fuelIndicator->activeSelf());
    EXPECT_FALSE(car->fuelConsumption);
    Run(0.25f);
    ASSERT_TRUE(car->fuelConsumption);

    const float idleStart = car->fuelTank;
    Run(5.0f);
    const float idleBurn = idleStart - car->fuelTank;
    // Burn is engine speed / 10000 * rate * seconds. At 1000 rpm, for example, 5 s would use 0.1 *
    // 0.3 * 5 = 0.15.
    EXPECT_NEAR(idleBurn, tw::CarController::kIdleRPM / 10000.0f * 0.3f * 5.0f, 0.01f);

    car->throttleInput = 1.0f;
    Run(3.0f);  // up to speed
    const float revsStart = car->fuelTank;
    Run(5.0f);
    const float revsBurn = revsStart - car->fuelTank;
    EXPECT_GT(car->engineRPM(), 3.0f * tw::CarController::kIdleRPM);
    EXPECT_GT(revsBurn, 3.0f * idleBurn);
    EXPECT_EQ(Hub().gameState, GameState::GamePlay);
}

TEST_F(FuelMatch, NeitherBurnsNorLosesOutOfPlay) {
    StartMatch();
    // Long enough for consumption to switch on, so the pause is what stops the burning.
    Run(0.5f);
    Hub().gameState = GameState::GamePause;
    const float before = car->fuelTank;
    Run(3.0f);
    EXPECT_FLOAT_EQ(car->fuelTank, before);
    car->fuelTank = 0.0f;
    Run(1.0f);
    EXPECT_EQ(Hub().gameState, GameState::GamePause);
    EXPECT_FALSE(Hub().failPanelShown());
}

TEST_F(FuelMatch, AnEmptyTankLosesInTheFirstFrameOfPlay) {
    StartMatch(0.0f);
    Hub().gameState = GameState::Starter;
    Run(1.0f);
    EXPECT_EQ(Hub().gameState, GameState::Starter);
    Hub().gameState = GameState::GamePlay;
    Frame();
    EXPECT_EQ(Hub().gameState, GameState::GameLose);
    EXPECT_TRUE(Hub().failPanelShown());
    EXPECT_FLOAT_EQ(tw::Time::timeScale, 0.0f);
}

TEST_F(FuelMatch, RunningDryLosesTheRace) {
    // So little fuel lasts only briefly: at 1000 rpm the burn is 0.03 a second, which empties 0.05
    // in under 2 s, well inside the 5 s limit.
    StartMatch(0.05f);
    car->throttleInput = 1.0f;
    ASSERT_TRUE(RunUntil(5.0f, [] { return Hub().gameState == GameState::GameLose; }));
    EXPECT_FLOAT_EQ(car->fuelTank, 0.0f);  // held at exactly empty
    EXPECT_TRUE(Hub().failPanelShown());
}

}  // namespace
}  // namespace modes_test
