// The stand-in ad network on its own: its settings, its worker thread, the seeded fill rate and the
// full-screen overlay's countdown, rewards and closing.
#include <atomic>
#include <mutex>
#include <thread>

#include "engine/AudioSource.h"
#include "engine/Scene.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/ads/RewardedAd.h"
#include "tests/ads/AdsFixture.h"

using namespace adtest;
using namespace sdk::ads;
using json = nlohmann::json;

namespace {

// The errorPart is looked for only when the document is refused; it names the key or unit that the
// message has to mention.
struct SettingsCase {
    const char* name;
    const char* doc;
    bool ok;
    const char* errorPart;
};
class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, BadSettingsAreRefusedWithTheReasonAndChangeNothing) {
    AdNetworkSettings s;
    // A value put in beforehand, so that a refused document which had still changed the defaults
    // would be noticed.
    s.defaults.latency = 0.7;
    const json doc = json::parse(GetParam().doc);
    // Apply returns an error text or nothing, so an empty result means the settings were taken.
    const auto error = AdNetworkSettings::Apply(doc, s);
    EXPECT_EQ(!error, GetParam().ok) << (error ? *error : "");
    if (error) {
        EXPECT_NE(error->find(GetParam().errorPart), std::string::npos) << *error;
        EXPECT_EQ(s.defaults.latency, 0.7);
        EXPECT_TRUE(s.units.empty());
        EXPECT_TRUE(s.initialiseCompletes);
    }
}
// The last case is the strictest about changing nothing: its "initialise" value and unit "a" are
// fine and come before the bad unit "b", yet neither may be kept.
INSTANTIATE_TEST_SUITE_P(
    Ads, SettingsFile,
    ::testing::Values(
        SettingsCase{
            "PerUnitAndDefaults",
            R"({"initialise":"never","units":{"*":{"latency":0.1},"u/1":{"result":"no-fill","rewards":2}}})",
            true, ""},
        SettingsCase{"NotAnObject", "[1,2]", false, "object"},
        SettingsCase{"UnknownKey", R"({"fill":true})", false, "unknown key"},
        SettingsCase{"UnknownResult", R"({"units":{"u":{"result":"maybe"}}})", false, "units.u: result"},
        SettingsCase{"RateAboveOne", R"({"units":{"*":{"fillRate":2}}})", false, "fillRate"},
        SettingsCase{"LatencyNotANumber", R"({"units":{"*":{"latency":"soon"}}})", false, "latency"},
        SettingsCase{"ThreeRewards", R"({"units":{"*":{"rewards":3}}})", false, "rewards"},
        SettingsCase{"BadClose", R"({"units":{"*":{"close":"never"}}})", false, "close"},
        SettingsCase{"BadConsent", R"({"consent":"perhaps"})", false, "consent"},
        SettingsCase{"LaterBadUnitSpoilsAll", R"({"initialise":"never","units":{"a":{},"b":{"x":1}}})", false,
                     "units.b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileRead, NamedUnitsStartFromTheDefaultsAndModesApplyToEveryUnit) {
    AdNetworkSettings s;
    // ASSERT_FALSE on the returned error means success here. The same reading holds for the
    // ApplyMode calls below, where EXPECT_TRUE means a refusal.
    ASSERT_FALSE(
        AdNetworkSettings::Apply(json::parse(R"({"units":{"*":{"latency":0.1},"u/1":{"rewards":2}}})"), s));
    // The document gives "u/1" only a reward count, so its 0.1 comes from the "*" entry.
    EXPECT_EQ(s.For("u/1").latency, 0.1);
    EXPECT_EQ(s.For("u/1").rewards, 2);
    // Neither "*" nor a unit entry sets this, so it is the built-in value, untouched by the 2
    // given to "u/1".
    EXPECT_EQ(s.For("other").rewards, 1);
    ASSERT_FALSE(AdNetworkSettings::ApplyMode("show-failure", s));
    // A mode has to reach units with settings of their own too, not just the defaults that unnamed
    // units fall back on.
    EXPECT_EQ(s.For("u/1").result, UnitBehaviour::Result::ShowFailure);
    EXPECT_EQ(s.For("other").result, UnitBehaviour::Result::ShowFailure);
    ASSERT_FALSE(AdNetworkSettings::ApplyMode("no-init", s));
    EXPECT_FALSE(s.initialiseCompletes);
    // An unknown mode and a file that cannot be read both come back as errors, not as silent
    // successes.
    EXPECT_TRUE(AdNetworkSettings::ApplyMode("sometimes", s));
    EXPECT_TRUE(AdNetworkSettings::ApplyFile("/nonexistent/ads.json", s));
}

class StandIn : public AdsTest {
  protected:
    // These tests boot no controller, so the network settings are handed over here and a bare
    // scene is loaded for the overlay. A test that changes the settings afterwards has to call
    // Configure again.
    void SetUp() override {
        AdsTest::SetUp();
        AdNetwork::Configure(network);
        tw::SceneManager::Register("Empty", [](tw::Scene&) {});
        tw::SceneManager::LoadSceneNow("Empty");
    }
    // Returns null if the load fails or has not answered by the time Settle is done, so callers
    // check the result before relying on it.
    std::shared_ptr<RewardedAd> LoadRewarded() {
        std::shared_ptr<RewardedAd> loaded;
        std::mutex m;
        // The callback runs on a worker thread and holds the locals by reference. It therefore
        // takes the lock, and it has to have run before this function returns, which is what
        // Settle waits for.
        RewardedAd::Load(kRewarded, {}, [&](std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError>) {
            std::lock_guard lock(m);
            loaded = ad;
        });
        Settle();
        std::lock_guard lock(m);
        return loaded;
    }
};

TEST_F(StandIn, CompletionsAndEventsArriveOnAWorkerThreadAfterTheLatency) {
    const auto main = std::this_thread::get_id();
    // Atomic because the worker thread writes them while the test thread reads them.
    std::atomic<bool> initOnWorker{false}, loadOnWorker{false}, openedOnWorker{false};
    MobileAds::Initialize([&](InitializationStatus) { initOnWorker = std::this_thread::get_id() != main; });
    std::shared_ptr<InterstitialAd> ad;
    std::mutex m;
    InterstitialAd::Load(kInterstitial, {},
                         [&](std::shared_ptr<InterstitialAd> a, std::optional<LoadAdError>) {
                             loadOnWorker = std::this_thread::get_id() != main;
                             std::lock_guard lock(m);
                             ad = a;
                         });
    EXPECT_FALSE(MobileAds::IsInitialized());  // nothing answers at once
    Settle();
    EXPECT_TRUE(initOnWorker);
    EXPECT_TRUE(loadOnWorker);
    // Held to the end of the test. The load callback, the only other user of this mutex, has
    // already run, and the opened handler below does not take it.
    std::lock_guard lock(m);
    ASSERT_TRUE(ad && ad->CanShowAd());
    ad->OnAdFullScreenContentOpened += [&] { openedOnWorker = std::this_thread::get_id() != main; };
    ad->Show();
    Settle();
    EXPECT_TRUE(openedOnWorker);
}

TEST_F(StandIn, TheFillRateIsDrawnFromTheSeedSoARunRepeats) {
    network.defaults.fillRate = 0.5;
    AdNetwork::Configure(network);
    // Seeds the generator afresh and writes forty draws as a string, F for a fill and a dash for
    // the rest, so that two runs can be compared whole.
    auto draws = [](uint64_t seed) {
        AdNetwork::Seed(seed);
        std::string out;
        for (int i = 0; i < 40; ++i)
            out += AdNetwork::DrawLoadResult("u") == UnitBehaviour::Result::Fill ? 'F' : '-';
        return out;
    };
    const std::string first = draws(11);
    EXPECT_EQ(draws(11), first);
    EXPECT_NE(draws(12), first);
    // Both outcomes have to occur. Without this, a generator that always gave the same result
    // would pass the repeat check above.
    EXPECT_NE(first.find('F'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
}

// The settings say how often the network sends a reward, and expected says how often the callback
// should run. They differ only when the video is left early.
struct RewardCase {
    const char* name;
    int rewards;
    bool watchToEnd;
    int expected;
};
class Rewards : public StandIn, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewards, ARewardComesOnlyForAVideoWatchedToTheEnd) {
    network.defaults.rewards = GetParam().rewards;
    // Handed over before the load, so the ad is made under the new reward count.
    AdNetwork::Configure(network);
    std::shared_ptr<RewardedAd> ad = LoadRewarded();
    ASSERT_TRUE(ad);
    std::atomic<int> rewards{0}, closed{0};
    ad->OnAdFullScreenContentClosed += [&] { ++closed; };
    ad->Show([&](Reward) { ++rewards; });
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->closeButton->activeSelf());  // a rewarded video may be left at any time
    if (GetParam().watchToEnd) {
        // The countdown is left to run by itself here, unlike the tests that call Skip.
        ASSERT_TRUE(Pump([] { return Overlay()->countdownOver(); }, 60));
    }
    Overlay()->Close();
    Settle();
    EXPECT_EQ(rewards, GetParam().expected);
    // Closing is reported once whether or not the video was watched, so a game waiting on it is
    // released either way.
    EXPECT_EQ(closed, 1);
    // An ad is used up by being shown, even when it earned nothing.
    EXPECT_FALSE(ad->CanShowAd());
}
INSTANTIATE_TEST_SUITE_P(Ads, Rewards,
                         ::testing::Values(RewardCase{"Watched", 1, true, 1},
                                           RewardCase{"ClosedEarly", 1, false, 0},
                                           RewardCase{"SentTwice", 2, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandIn, AShownAdCannotBeShownAgainAndADestroyedOneSaysNothing) {
    std::shared_ptr<RewardedAd> ad = LoadRewarded();
    ASSERT_TRUE(ad);
    std::mutex m;
    std::vector<std::string> failures;
    ad->OnAdFullScreenContentFailed += [&](AdError e) {
        std::lock_guard lock(m);
        failures.push_back(e.message);
    };
    ad->Show([](Reward) {});
    Overlay()->Skip();
    Overlay()->Close();
    // The second show does not throw or open anything; it reports through the failed event, which
    // the vector collects.
    ad->Show([](Reward) {});
    Settle();
    {
        // The lock lives only in this block. The test settles again below, and a handler that
        // fired then would need the mutex to record its message.
        std::lock_guard lock(m);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], "The ad has already been shown.");
    }
    EXPECT_EQ(Overlay(), nullptr);
    // After Destroy even the failure event stays quiet, so the count remains at the one message
    // from before.
    ad->Destroy();
    ad->Show([](Reward) {});
    Settle();
    std::lock_guard lock(m);
    EXPECT_EQ(failures.size(), 1u);
}

struct CloseCase {
    const char* name;
    UnitBehaviour::Close close;
    int rewards;
};
class SelfClosing : public StandIn, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SelfClosing, AnUnattendedOverlayClosesItselfWhenTheSettingsSaySo) {
    network.defaults.close = GetParam().close;
    AdNetwork::Configure(network);
    std::shared_ptr<RewardedAd> ad = LoadRewarded();
    std::atomic<int> rewards{0};
    ad->Show([&](Reward) { ++rewards; });
    ASSERT_NE(Overlay(), nullptr);
    // Nothing here touches the overlay, so it can only disappear by closing itself within the
    // allowance.
    ASSERT_TRUE(Pump([] { return Overlay() == nullptr; }, 120));
    Settle();
    EXPECT_EQ(rewards, GetParam().rewards);
    EXPECT_FALSE(tw::AudioListener::pause());
}
// Auto waits for the countdown and so earns the reward, while Early leaves before the end and
// earns none.
INSTANTIATE_TEST_SUITE_P(Ads, SelfClosing,
                         ::testing::Values(CloseCase{"AtTheEnd", UnitBehaviour::Close::Auto, 1},
                                           CloseCase{"Halfway", UnitBehaviour::Close::Early, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandIn, TheOverlayOutlivesASceneLoadAndTheRequestLogKeepsEveryAsk) {
    std::shared_ptr<RewardedAd> ad = LoadRewarded();
    ad->Show([](Reward) {});
    tw::SceneManager::LoadSceneNow("Empty");
    // Gives the scene change a frame to take effect before the overlay is looked for.
    runner.StepFrame();
    ASSERT_NE(Overlay(), nullptr);
    Overlay()->Close();
    const auto formats = Formats();
    // One entry for the load and one for the show. Changing the scene and closing the overlay add
    // nothing to the log.
    EXPECT_EQ(formats, (std::vector<std::string>{"rewarded", "rewarded-show"}));
}

}  // namespace

#include "app/InputScript.h"

namespace {
TEST_F(StandIn, AScriptCanSkipOrCloseTheAdOnScreen) {
    std::string error;
    // An unknown word is refused when the script is parsed, before any of it runs, and the message
    // lists the accepted ones.
    EXPECT_FALSE(InputScript::Parse("at 1 ad maybe\n", error));
    EXPECT_NE(error.find("ad takes skip, close or watch"), std::string::npos);
    auto script = InputScript::Parse("at 0.1 ad watch\nat 0.2 ad skip\nat 0.3 ad close\n", error);
    ASSERT_TRUE(script) << error;
    std::shared_ptr<RewardedAd> ad = LoadRewarded();
    std::atomic<int> rewards{0};
    ad->Show([&](Reward) { ++rewards; });
    network.defaults.showSeconds = 60;
    // Each of the three times lies just past one more line of the script, so every call carries
    // out a single command: 0.15 reaches watch, 0.25 reaches skip and 0.35 reaches close.
    script->BeforeFrame(0.15);
    // The watch command leaves the countdown running, in contrast to skip, which ends it.
    EXPECT_FALSE(Overlay()->countdownOver());
    script->BeforeFrame(0.25);
    EXPECT_TRUE(Overlay()->countdownOver());
    script->BeforeFrame(0.35);
    EXPECT_EQ(Overlay(), nullptr);
    Settle();
    EXPECT_EQ(rewards, 1);  // skipped to the end counts as watched
}
}  // namespace
