#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

// The main menu's controller, reduced to the values the race scene reads: the menu leaves its
// choice here before it loads "GamePlay". The full menu replaces this class body.
class MainmenuHandler : public tw::Component {
public:
    static int levelSelected;  // level number from 1
    static int Mode;           // 1 single race, 2 battle
    // Keeps the last menu controller readable after the menu scene has closed.
    static tw::SharedHandle<MainmenuHandler> instance;

    int modeNumber = 1;                     // 1 single race, 2 battle
    std::vector<std::string> FlagsSPrites;  // flag pictures by index

    void Awake() override;

    // Publishes a free-standing controller, as a menu would leave it behind (tests, the
    // command line's straight-to-race start).
    static MainmenuHandler& Publish(int modeNumber);
    static void Reset();
};
