#pragma once
#include <vector>

#include "engine/Scene.h"
#include "frontend/PromotedGames.h"

class ProfileHandler;
class UserStats;
class LeaderBoard;
class InhouseAdSlider;
class InHouseAdsButton;

// The profile screens of the menu, each laid out on a panel the menu provides (full-screen
// widgets, 1280 x 720 reference): the profile editor (name entry, avatar and flag choosers, the
// chosen three), the statistics and the leaderboard; and the two cross-promotion widgets.
class ProfileScreenBuilder {
  public:
    ProfileScreenBuilder() = delete;

    // The handler goes on `controllerHost`; the name, avatar and flag shown on the main screen are
    // the card placed on `panel` unless the menu hands its own widgets to the handler afterwards.
    static ProfileHandler* BuildProfile(tw::Scene& scene, tw::GameObject& panel,
                                        tw::GameObject& controllerHost);
    static UserStats* BuildStats(tw::Scene& scene, tw::GameObject& panel, int kartCount, int levelCount);
    static LeaderBoard* BuildLeaderBoard(tw::Scene& scene, tw::GameObject& panel);

    // A banner 300 x 150 with its top-left corner at `position` of `parent` (anchor top left).
    static InhouseAdSlider* BuildSlider(tw::Scene& scene, tw::GameObject& parent, glm::vec2 anchor,
                                        glm::vec2 position, const std::vector<PromotedGame>& games);
    // A 150 x 150 button with a caption under its picture.
    static InHouseAdsButton* BuildAdsButton(tw::Scene& scene, tw::GameObject& parent, glm::vec2 anchor,
                                            glm::vec2 position, const std::vector<PromotedGame>& games);
};
