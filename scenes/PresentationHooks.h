#pragma once
#include "engine/Scene.h"

struct GarageScreen;
struct MenuSceneParts;
class RaceContent;

// Puts the small presentation behaviours on the scenes' objects once the scene builders have made
// them: one call per screen, so each screen's own layout stays with its builder.
class PresentationHooks {
  public:
    PresentationHooks() = delete;

    // The garage: the karts stand on a turntable the player drags round; the arrow buttons take
    // taps on their arrows only.
    static void Garage(tw::Scene& scene, const GarageScreen& garage);
    // The main menu: computer karts driving a stretch of road behind the main screen, the country's
    // badge by the title, the ad pacing on the loading screen, the dispatcher guard and the
    // developer's reset.
    static void Menu(tw::Scene& scene, const MenuSceneParts& parts, const RaceContent& content);
    // One card of the level list: the next level's card flashes a glow round its highlight for a
    // second each time the list shows it.
    static void LevelItem(tw::Scene& scene, tw::GameObject& item);
    // The race: the dispatcher guard and the developer's reset.
    static void Race(tw::Scene& scene, tw::GameObject* winPanel);
};
