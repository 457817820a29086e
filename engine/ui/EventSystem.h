#pragma once
#include "engine/Component.h"

namespace tw {

// A scene's user-interface dispatcher: the object the UI's pointer handling belongs to. Touches and
// the mouse reach the widgets whether or not a scene has one; a scene that wants to be sure of the
// usual set-up checks for it and adds one with its input module.
class EventSystem : public Component {};

// The standard touch and mouse input module of an event dispatcher.
class StandaloneInputModule : public Component {
  public:
    bool forceModuleActive = false;  // active even where no pointer device is reported
};

}  // namespace tw
