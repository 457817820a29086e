#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

namespace tw {
class Scene;
}

// Keyboard and game-controller use of the on-screen buttons: a frame marks the focused button,
// the arrows (or d-pad) move it to the nearest pressable button that way, Enter (or A) presses it.
// A button counts as pressable when it is active, interactable and on top where it sits, so
// nothing under a prompt or a loading screen can be reached. Buttons inside a scrolling list
// count while the list itself can be reached; the list scrolls to bring the focus into view. A
// button that takes no first focus is reached only by moving onto it. While a text field is being
// typed in, the keys are the field's and move nothing.
class MenuFocus : public tw::Component {
  public:
    // Names tried in order when the focus has to be placed afresh (a screen opened or closed).
    std::vector<std::string> preferred;
    // When set, the focus works only while one of these objects is active (the race's panels,
    // where the arrows are not steering).
    std::vector<std::string> activeWith;
    static constexpr int kFocusSortingOrder = 40000;  // above the ad and consent overlays
    float thickness = 5.0f;
    glm::vec4 frameColour{1.0f, 0.95f, 0.55f, 1.0f};
    glm::vec4 rimColour{0.05f, 0.05f, 0.1f, 0.9f};

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    tw::Button* focused() const { return focused_.get(); }
    bool frameShown() const;
    void Focus(tw::Button* button);

    // Every button that can be pressed in the scene now, in scene order.
    static std::vector<tw::Button*> Pressable(tw::Scene& scene);
    // The best button from `from` in `direction` (screen axes, y down), or null.
    static tw::Button* Neighbour(const std::vector<tw::Button*>& candidates, const tw::Button* from,
                                 glm::vec2 direction);
    // A canvas over everything with a focus frame on it, added to `scene`.
    static MenuFocus* AddTo(tw::Scene& scene, std::vector<std::string> preferred,
                            std::vector<std::string> activeWith = {});

  private:
    bool Working() const;
    tw::Button* PickDefault(const std::vector<tw::Button*>& candidates) const;
    void ScrollIntoView(tw::Button& button);

    tw::Handle<tw::Button> focused_;
    // A text field took the keys last frame: the Enter that ends the typing is the field's too.
    bool typedLastFrame_ = false;
    std::vector<tw::Handle<tw::Image>> edges_;
    bool hiddenByPointer_ = false;
};
