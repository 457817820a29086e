#include "frontend/MainmenuHandler.h"
#include "engine/ResetRegistry.h"

#include <memory>

int MainmenuHandler::levelSelected = 5;
int MainmenuHandler::Mode = 0;
tw::SharedHandle<MainmenuHandler> MainmenuHandler::instance;

void MainmenuHandler::Awake() { instance = tw::SharedHandle<MainmenuHandler>(SharedAs<MainmenuHandler>()); }

MainmenuHandler& MainmenuHandler::Publish(int modeNumber) {
    auto menu = std::make_shared<MainmenuHandler>();
    menu->modeNumber = modeNumber;
    instance = tw::SharedHandle<MainmenuHandler>(menu);
    return *menu;
}

void MainmenuHandler::Reset() {
    levelSelected = 5;
    Mode = 0;
    instance.reset();
}

TW_REGISTER_RESET(MainmenuHandler::Reset);
