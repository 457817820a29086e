#pragma once
#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// The splash scene's controller: the splash picture for 4 s, then 8 s more of the scene behind
// it, then the main menu ("Mainmenu"). It takes no input.
class SplashManager : public tw::Component {
  public:
    tw::Handle<tw::GameObject> Splash;  // the splash picture, hidden at 4 s

    // What shows behind the picture: a bar filled over the 8 s before the menu loads.
    tw::Handle<tw::Image> progressFill;

    static constexpr float kPictureSeconds = 4.0f;
    static constexpr float kWaitSeconds = 8.0f;

    SplashManager();
    void Start() override;
    void Update() override;

  private:
    void LoadMainmenuScene();
    void LoadMainmenuScene2nd();
    double hiddenAt_ = -1.0;
};
