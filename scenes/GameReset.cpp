/*
 * Puts process-wide state back by calling the static reset of one class after another, the engine
 * first and the shared race content last. Saved preferences are closed rather than reset, straight
 * after the engine. The function takes no arguments, returns nothing and tests nothing between the
 * calls, so control runs straight down the list.
 */
#include "scenes/GameReset.h"

#include "ads/GoogleAdMobController.h"
#include "analytics/AnalyticsEvents.h"
#include "analytics/OwnAnalytics.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/SoundsManager.h"
#include "modes/PickUpHelper.h"
#include "race/GameManager.h"
#include "race/RaceOptions.h"
#include "race/RaceReport.h"
#include "sdk/analytics/AnalyticsBackend.h"
#include "sdk/analytics/AnalyticsClient.h"
#include "scenes/RaceContent.h"
#include "tracking/CollisionDetection.h"
#include "tracking/PlayerCollisionDetection.h"
#include "vehicle/PlayerVehicle.h"
#include "vehicle/VehicleInput.h"

void ResetGameProcess() {
    tw::Engine::Reset();
    tw::PlayerPrefs::Close();
    tw::PlayerVehicle::Reset();
    tw::VehicleInput::Reset();
    MainmenuHandler::Reset();
    GameManager::Reset();
    SoundsManager::Reset();
    GoogleAdMobController::Reset();
    AnalyticsEvents::Reset();
    OwnAnalytics::Reset();
    sdk::AnalyticsClient::Reset();
    sdk::AnalyticsBackend::Reset();
    PickUpHelper::Reset();
    CollisionDetection::Reset();
    PlayerCollisionDetection::Reset();
    RaceOptions::Reset();
    RaceReport::Reset();
    RaceContent::ResetShared();
}
