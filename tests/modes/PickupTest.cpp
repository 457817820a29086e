// Pickups on the track and the collector on the player's kart.
#include <map>
#include <memory>

#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "modes/Fuel.h"
#include "modes/IPickup.h"
#include "modes/PickUpHelper.h"
#include "modes/TimeTrial.h"
#include "modes/Timer.h"
#include "race/LevelManager.h"
#include "race/PlayerData.h"
#include "tests/modes/RaceHubWorld.h"
#include "tracking/CheckPointChecker.h"
#include "vehicle/CarController.h"

namespace modes_test {
namespace {

// Counts the clips started, by name.
class RecordingAudio : public tw::SilentAudioBackend {
  public:
    // Points at the fixture's map, which the backend does not own. It must be set before the first
    // Play call, which writes through it unchecked.
    std::map<std::string, int>* played;
    int Play(const std::string& clip, float volume, float pitch, bool loop) override {
        ++(*played)[clip];
        return SilentAudioBackend::Play(clip, volume, pitch, loop);
    }
};

// Something that implements the pickup interface without being a fuel can or a time pickup.
class Coin : public tw::Component, public IPickup {
  public:
    // Far more than a fuel can gives, so a coin wrongly counted as fuel or time would stand out.
    float GetValue() override { return 50.0f; }
    void PlaySound() override { ++sounds; }
    int sounds = 0;
};

class Pickups : public RaceHubWorld {
  protected:
    void SetUp() override {
        // The base reset comes first, so it cannot act on the recording backend installed below.
        RaceHubWorld::SetUp();
        auto audio = std::make_unique<RecordingAudio>();
        audio->played = &played;
        // Install takes ownership of the backend, so the map pointer has to be set before the
        // move.
        tw::AudioBackend::Install(std::move(audio));
    }

    // The player's kart at the origin, released and standing still, with the collector.
    tw::Scene& BuildWithKart(const std::function<void(tw::Scene&)>& extra = {}) {
        // Captures by reference, which works because Build loads the scene before it returns.
        // Loading the same scene again later in a test would need captures that live longer.
        return Build([&](tw::Scene& s) {
            tw::GameObject* kart = AddKartRoot(s, "PlayerKart", "Player", "You");
            kart->AddComponent<tw::Rigidbody>();
            auto* box = kart->AddComponent<tw::BoxCollider>();
            box->size = glm::vec3(1.3f, 0.8f, 2.0f);
            auto* car = kart->AddComponent<tw::CarController>();
            car->fuelTankCapacity = 12.0f;
            car->fuelTank = 5.0f;
            kart->AddComponent<PickUpHelper>();
            // Runs after the kart is complete, so a test's own builder can find PlayerKart and add
            // to it. An empty function is skipped, since calling one would throw.
            if (extra) extra(s);
        });
    }
    static tw::CarController& Car() {
        return *tw::SceneManager::ActiveScene()->Find("PlayerKart")->GetComponent<tw::CarController>();
    }
    static PickUpHelper& Collector() {
        return *tw::SceneManager::ActiveScene()->Find("PlayerKart")->GetComponent<PickUpHelper>();
    }

    // A pickup volume on the track at `x` metres along +z from the kart.
    template <class Kind>
    static Kind* AddPickup(tw::Scene& s, const std::string& name, float z, tw::GameObject* parent = nullptr) {
        tw::GameObject* o = s.CreateObject(name, parent);
        o->transform.localPosition = glm::vec3(0.0f, 0.0f, z);
        auto* volume = o->AddComponent<tw::BoxCollider>();
        volume->isTrigger = true;
        // Reaches 1 m to each side of its centre, so a pickup at z = 0 or 0.5 already overlaps the
        // standing kart and is collected without driving.
        volume->size = glm::vec3(2.0f);
        o->AddComponent<tw::AudioSource>();
        return o->AddComponent<Kind>();
    }

    std::map<std::string, int> played;
};

TEST_F(Pickups, AFuelCanFillsTheTankPastCapacityUntilTheNextFuelStep) {
    Fuel* can = nullptr;
    BuildWithKart([&](tw::Scene& s) {
        can = AddPickup<Fuel>(s, "FuelCan", 0.0f);
        can->pickupClip = "FuelPickup";
        can->value = 3.0f;
    });
    // Set before the first frame, so the can adds its 3 to 11 and gives 14, over the capacity of
    // 12.
    Car().fuelTank = 11.0f;
    Car().fuelConsumption = true;
    // A closed gate holds back the fuel step, which would otherwise cut the tank to 12 before the
    // 14 could be seen.
    Car().consumptionGate = [] { return false; };  // the race is not in play yet
    ASSERT_TRUE(RunUntil(0.5f, [&] { return !can->gameObject().activeSelf(); }));
    EXPECT_FLOAT_EQ(Car().fuelTank, 14.0f);
    EXPECT_EQ(Collector().collidedObj.get(), &can->gameObject());
    EXPECT_EQ(played["FuelPickup"], 1);
    EXPECT_TRUE(Hub().timeAddedText->activeSelf());

    Car().consumptionGate = [] { return true; };
    Run(0.05f);
    // Held within the capacity again, and burning from there.
    EXPECT_LE(Car().fuelTank, 12.0f);
    EXPECT_GT(Car().fuelTank, 11.99f);
    Run(2.1f);
    EXPECT_FALSE(Hub().timeAddedText->activeSelf());  // the indication lasts 2 s
}

TEST_F(Pickups, ATimePickupReachesTheCountdownOnlyWhileATimeOutMatchListens) {
    Timer* first = nullptr;
    Timer* second = nullptr;
    BuildWithKart([&](tw::Scene& s) {
        first = AddPickup<Timer>(s, "TimePickup1", 0.0f);
        first->pickupClip = "TimePickup";
        first->value = 8.0f;
        second = AddPickup<Timer>(s, "TimePickup2", 0.0f);
    });
    Hub().gameState = GameState::GamePause;  // the countdown stands still; pickups still count
    tw::GameObject* track = tw::SceneManager::ActiveScene()->CreateObject("Track");
    auto* trial = track->AddComponent<TimeTrial>();
    // Disabling the rule removes its subscription, so the pickup is still taken, heard and
    // announced, but its seconds go nowhere.
    trial->SetEnabled(false);  // no time-out match: no listener
    ASSERT_FALSE(PickUpHelper::timer.HasSubscribers());
    ASSERT_TRUE(RunUntil(0.5f, [&] { return !first->gameObject().activeSelf(); }));
    EXPECT_FLOAT_EQ(trial->levelTime, 30.0f);
    EXPECT_EQ(played["TimePickup"], 1);
    EXPECT_TRUE(Hub().timeAddedText->activeSelf());
    EXPECT_FLOAT_EQ(Car().fuelTank, 5.0f);
    EXPECT_FALSE(second->gameObject().activeSelf());  // both taken in the same step

    tw::GameObject* track2 = tw::SceneManager::ActiveScene()->CreateObject("Track2");
    auto* listening = track2->AddComponent<TimeTrial>();
    // The kart has not moved, so switching the pickup back on makes the overlap count as a new
    // contact. The second pickup stays off, so the new rule gets exactly 30 + 8 = 38.
    first->gameObject().SetActive(true);
    Run(0.1f);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(listening->levelTime, 38.0f);
}

TEST_F(Pickups, OtherPickupsAndSilentSoundGiveNothingButStillDisappear) {
    // Silences the can's clip but not the call to PlaySound, which is why the coin still counts
    // one sound below.
    tw::PlayerPrefs::SetInt(PrefKeys::SoundCheck, 0);
    Coin* coin = nullptr;
    Fuel* can = nullptr;
    BuildWithKart([&](tw::Scene& s) {
        tw::GameObject* o = s.CreateObject("Coin");
        auto* volume = o->AddComponent<tw::BoxCollider>();
        volume->isTrigger = true;
        coin = o->AddComponent<Coin>();
        can = AddPickup<Fuel>(s, "FuelCan", 0.5f);
        can->pickupClip = "FuelPickup";
        s.CreateObject("PlainVolume")->AddComponent<tw::BoxCollider>()->isTrigger = true;
    });
    Run(0.2f);
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_EQ(coin->sounds, 1);
    EXPECT_FALSE(can->gameObject().activeSelf());
    // The can's default value of 2 on top of the starting 5; the coin's 50 must not reach the
    // tank.
    EXPECT_FLOAT_EQ(Car().fuelTank, 7.0f);  // only the can gives anything
    EXPECT_EQ(played["FuelPickup"], 0);
    // A trigger without the pickup interface must be left alone.
    EXPECT_TRUE(tw::SceneManager::ActiveScene()->Find("PlainVolume")->activeSelf());
}

// Body and nose touch the can in the same step. The first contact has to use it up, giving 5 + 2 =
// 7; counting both would give 9.
TEST_F(Pickups, TwoCollidersOfTheKartInOneStepCollectACanOnce) {
    Fuel* can = nullptr;
    BuildWithKart([&](tw::Scene& s) {
        tw::GameObject* kart = s.Find("PlayerKart");
        auto* nose = s.CreateObject("Nose", kart)->AddComponent<tw::BoxCollider>();
        nose->gameObject().transform.localPosition = glm::vec3(0.0f, 0.0f, 0.8f);
        can = AddPickup<Fuel>(s, "FuelCan", 0.0f);
    });
    Run(0.2f);
    EXPECT_FALSE(can->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Car().fuelTank, 7.0f);
}

TEST_F(Pickups, EveryKartsLapBringsEveryCollectableBack) {
    tw::GameObject* taken = nullptr;
    tw::GameObject* untouched = nullptr;
    BuildWithKart([&](tw::Scene& s) {
        tw::GameObject* holder = s.CreateObject("TimePickups");
        taken = &AddPickup<Timer>(s, "Taken", 0.0f, holder)->gameObject();
        // Placed out of the kart's reach, so it can be switched off by hand below without ever
        // having been collected.
        untouched = &AddPickup<Timer>(s, "FarAway", 500.0f, holder)->gameObject();
        auto* level = s.CreateObject("Track")->AddComponent<LevelManager>();
        level->collectableObject = {taken->handle(), untouched->handle()};
        tw::GameObject* line = s.CreateObject("FinishPoint");
        // The finish line and the rival stand 200 m off on opposite sides, so neither touches
        // anything while the frames run.
        line->transform.localPosition = glm::vec3(200.0f, 0.0f, 0.0f);
        line->AddComponent<tw::BoxCollider>()->isTrigger = true;
        line->AddComponent<CheckPointChecker>()->checkPointNumber = 1;
        tw::GameObject* rival = AddKartRoot(s, "AIKart1", "Cars", "Rival");
        rival->transform.localPosition = glm::vec3(-200.0f, 0.0f, 0.0f);
        rival->AddComponent<tw::BoxCollider>();
    });
    tw::Scene& s = *tw::SceneManager::ActiveScene();
    Hub().levelManager = s.Find("Track")->GetComponent<LevelManager>()->HandleAs<LevelManager>();
    // With the finish as the only checkpoint, a single crossing completes a lap. Three laps are
    // set, so that lap does not also complete the race distance.
    Hub().positionCheckPoints = {s.Find("FinishPoint")->handle()};
    Hub().levelLaps = 3;
    Run(0.2f);
    ASSERT_FALSE(taken->activeSelf());
    untouched->SetActive(false);

    // The computer kart, not the player, completes a lap.
    tw::GameObject* rival = s.Find("AIKart1");
    // Calls the trigger directly instead of driving the rival there. No frame runs afterwards,
    // because the player still stands on the first pickup and would take it again before the
    // checks.
    s.Find("FinishPoint")
        ->GetComponent<CheckPointChecker>()
        ->OnTriggerEnter(*rival->GetComponent<tw::BoxCollider>());
    EXPECT_EQ(rival->GetComponent<CarStats>()->lapsCovered, 1);
    EXPECT_TRUE(taken->activeSelf());
    // This one was switched off by the test and not by a kart, so its return shows that the lap
    // restores the whole list and not just what was collected.
    EXPECT_TRUE(untouched->activeSelf());
}

}  // namespace
}  // namespace modes_test
