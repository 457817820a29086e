#pragma once
#include <vector>

#include "engine/ui/Widget.h"

namespace tw {

// On-screen driving control; pressed while any finger that went down on it still holds it. A lift
// or a cancelled touch lets go of its finger; switching the button off lets go of all of them.
class TouchControlButton : public Widget {
  public:
    enum class Control { Left, Right, Gas, Brake };
    Control control = Control::Gas;

    TouchControlButton() { raycastTarget = true; }
    bool pressed() const;
    // Any live button of that control in the active scene is pressed.
    static bool IsPressed(Control c);

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override;

  private:
    std::vector<int> fingers_;
};

}  // namespace tw
