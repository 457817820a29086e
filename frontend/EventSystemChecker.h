#pragma once
#include "engine/Component.h"

// Makes sure its scene has a user-interface dispatcher: when it wakes and finds none, it adds an
// "EventSystem" object with one and a standard input module forced active.
class EventSystemChecker : public tw::Component {
  public:
    void Awake() override;
};
