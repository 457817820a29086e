/*
 * Hands the menu's panels to the builders of their contents and links the garage with the menu. A
 * missing panel is skipped, but a missing menu handler ends the work at once, because its object
 * is the host given to the garage and profile builders. The menu and the garage controller hold
 * handles to each other, so parts.menu must be set before this runs.
 */
#include "scenes/PlayerScreens.h"

#include <algorithm>

#include "frontend/GarageController.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/PromotedGames.h"
#include "scenes/GarageScreen.h"
#include "scenes/MainMenuScene.h"
#include "scenes/ProfileScreen.h"
#include "scenes/RaceContent.h"

namespace {
// Falls back to the panel itself when the child is absent, so null comes back only for a null
// panel.
tw::GameObject* Content(tw::GameObject* panel, const std::string& child) {
    if (!panel) return nullptr;
    tw::GameObject* content = panel->FindChild(child);
    return content ? content : panel;
}
}  // namespace

void AddPlayerScreens(tw::Scene& scene, MenuSceneParts& parts, const RaceContent& content,
                      const nlohmann::json& settings) {
    MainmenuHandler* menu = parts.menu;
    if (!menu) return;
    tw::GameObject& host = menu->gameObject();

    if (tw::GameObject* panel = Content(parts.garagePanel, "GarageContent")) {
        GarageScreen garage = GarageScreenBuilder::Build(scene, *panel, host, content.karts);
        GarageController* g = garage.garage;
        garage.set->SetActive(false);
        g->menu = menu->HandleAs<MainmenuHandler>();
        g->coinsChanged.target = menu->handle();
        g->coinsChanged.method = "SetTotalCoins";
        // The menu's own way forward is the control shown for an owned kart.
        if (tw::GameObject* next = parts.garagePanel->FindChild("GarageNextButton")) {
            // Hide the garage's own button before replacing the handle, which no longer leads to
            // it afterwards.
            if (tw::GameObject* own = g->selectButton.get()) own->SetActive(false);
            g->selectButton = next->handle();
        }
        menu->garageController = g->handle();
    }
    if (tw::GameObject* panel = Content(parts.profilePanel, "ProfilePanelContent"))
        ProfileScreenBuilder::BuildProfile(scene, *panel, host);
    if (tw::GameObject* panel = Content(parts.statisticsPanel, "StatisticsPanelContent")) {
        const int levels =
            content.gameData ? static_cast<int>(content.gameData->levelSelectionData.size()) : 0;
        // Ten levels give 7; without game data 0 - 3 is raised to 1, so the count stays positive.
        ProfileScreenBuilder::BuildStats(scene, *panel, static_cast<int>(content.karts.size()),
                                         std::max(1, levels - 3));
    }
    if (tw::GameObject* panel = Content(parts.leaderboardPanel, "LeaderboardPanelContent")) {
        ProfileScreenBuilder::BuildLeaderBoard(scene, *panel);
        // The maker's other games on either side of the board, clear of the panel's buttons.
        const std::vector<PromotedGame> games = PromotedGames::FromSettings(settings);
        ProfileScreenBuilder::BuildSlider(scene, *panel, {0.0f, 0.5f}, {10, 0}, games);
        ProfileScreenBuilder::BuildAdsButton(scene, *panel, {1.0f, 0.5f}, {-70, 0}, games);
    }
}
