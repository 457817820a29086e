/*
 * Builds the ad objects for a scene from the build settings. Each component gets its fields right
 * after it is added, because its Start reads the unit ids and the test flag. Bad or absent
 * settings are tolerated: a missing unit id becomes an empty string, and non-text block list
 * entries are skipped.
 */
#include "ads/AdObjects.h"

#include "ads/AppOpenAdManager.h"
#include "ads/GDPRScript.h"
#include "ads/GoogleAdMobController.h"
#include "engine/Scene.h"

namespace {
// The contains test comes before the lookup because indexing a const json object with an absent
// key is undefined. A wrong type counts as absent: {"banner": 5} gives "".
std::string Text(const nlohmann::json& node, const char* key) {
    return node.is_object() && node.contains(key) && node[key].is_string() ? node[key].get<std::string>()
                                                                           : "";
}
}  // namespace

GoogleAdMobController* CreateAdObjects(tw::Scene& scene, const nlohmann::json& settings) {
    const nlohmann::json units = settings.is_object() ? settings.value("adUnitIds", nlohmann::json::object())
                                                      : nlohmann::json::object();
    tw::GameObject* object = scene.CreateObject("GoogleAdMobController");
    auto* ads = object->AddComponent<GoogleAdMobController>();
    ads->AdmobAppID = Text(units, "appId");
    ads->BannerAdID = Text(units, "banner");
    ads->RectBannerAdID = Text(units, "rectBanner");
    ads->interstitialAdID = Text(units, "interstitial");
    ads->DynamicinterstitialAdID = Text(units, "dynamicInterstitial");
    ads->rewardedAdID = Text(units, "rewarded");
    ads->testAds = settings.is_object() && settings.value("testAds", false);
    if (settings.is_object() && settings.contains("deviceBlockList") &&
        settings["deviceBlockList"].is_array())
        for (const auto& model : settings["deviceBlockList"])
            if (model.is_string()) ads->BlockDevices.push_back(model.get<std::string>());
    // Opens the gate in SimpleEvent, which drops its events while this is false.
    ads->isFirebaseReady = true;
    auto* appOpen = scene.CreateObject("AppOpenAdManager")->AddComponent<AppOpenAdManager>();
    appOpen->AD_UNIT_ID = Text(units, "appOpen");
    appOpen->testAds = ads->testAds;
    // The consent flow outlives the start-up scene: the form may still be up when the menu loads.
    tw::GameObject* consent = scene.CreateObject("GDPRScript");
    // GDPRScript does not mark its own object in Awake, as the two ad components do, so it is done
    // here.
    consent->MarkDontDestroyOnLoad();
    consent->AddComponent<GDPRScript>();
    return ads;
}
