// Shared set-up for the ad tests: a clean process, a quick stand-in network, and a boot scene
// that carries the ad controller as the start-up scene would.
#pragma once
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ads/GoogleAdMobController.h"
#include "engine/Device.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "scenes/GameReset.h"
#include "sdk/ads/AdLayer.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdOverlay.h"

namespace adtest {

constexpr const char* kBanner = "unit/banner";
constexpr const char* kRect = "unit/rect";
constexpr const char* kInterstitial = "unit/interstitial";
constexpr const char* kDynamic = "unit/dynamic";
constexpr const char* kRewarded = "unit/rewarded";

// Answers within milliseconds, so tests wait little; full-screen ads count down 0.2 s.
inline sdk::ads::AdNetworkSettings QuickNetwork() {
    sdk::ads::AdNetworkSettings s;
    s.initialiseLatency = 0.002;
    s.defaults.latency = 0.002;
    s.defaults.showSeconds = 0.2;
    return s;
}

class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameProcess();
        tw::Device::OverrideMemory(4096);
        tw::Device::OverrideModel("TW-Phone-7");
        network = QuickNetwork();
    }
    void TearDown() override { ResetGameProcess(); }

    // Loads a boot scene with a controller filled in by `fill`, then runs its start.
    GoogleAdMobController& Boot(const std::function<void(GoogleAdMobController&)>& fill = {}) {
        sdk::ads::AdNetwork::Configure(network);
        tw::SceneManager::Register("AdsBoot", [fill](tw::Scene& scene) {
            auto* c = scene.CreateObject("GoogleAdMobController")->AddComponent<GoogleAdMobController>();
            c->BannerAdID = kBanner;
            c->RectBannerAdID = kRect;
            c->interstitialAdID = kInterstitial;
            c->DynamicinterstitialAdID = kDynamic;
            c->rewardedAdID = kRewarded;
            if (fill) fill(*c);
        });
        tw::SceneManager::LoadSceneNow("AdsBoot");
        runner.StepFrame();
        return *GoogleAdMobController::Instance;
    }

    // Steps frames (the network's worker answers as its clock, the frame time, moves on) until
    // `done` holds; gives up after `maxFrames`.
    bool Pump(const std::function<bool()>& done, long maxFrames = 600) {
        for (long i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            runner.StepFrame();
        }
        return done();
    }
    // Lets everything in flight arrive and be handled.
    void Settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) runner.StepFrame();
    }
    // Boots and waits until the start-up routine has asked for every format.
    GoogleAdMobController& BootAndLoad(const std::function<void(GoogleAdMobController&)>& fill = {}) {
        GoogleAdMobController& c = Boot(fill);
        EXPECT_TRUE(Pump([] { return sdk::ads::AdNetwork::CountRequests("rewarded") > 0; }, 600));
        Settle();
        return c;
    }
    std::vector<std::string> Formats() const {
        std::vector<std::string> out;
        for (const auto& r : sdk::ads::AdNetwork::Requests()) out.push_back(r.format);
        return out;
    }
    static sdk::ads::AdOverlay* Overlay() { return sdk::ads::AdLayer::Overlay(); }

    sdk::ads::AdNetworkSettings network;
    tw::HeadlessRunner runner;
};

}  // namespace adtest
