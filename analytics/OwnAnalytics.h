#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"

// Sends the game's level events and one start-up event (the version) to the engine's analytics
// service. One per run: it survives scene loads, and a later copy removes itself before it can
// send a second version event.
class OwnAnalytics : public tw::Component {
  public:
    OwnAnalytics();

    static tw::Handle<OwnAnalytics> instance;

    void Awake() override;
    void Start() override;

    void level_start(int _levelNUmber);
    void LevelComplete(int _levelNUmber);
    void LevelFail(int _levelNUmber);

    static void Reset();
};
