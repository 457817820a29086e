#pragma once
#include <vector>

#include "engine/ui/Widget.h"

namespace tw {

// On-screen driving control; pressed while any finger that went down on it still holds it.
class TouchControlButton : public Widget {
  public:
    enum class Control { Left, Right, Gas, Brake };
    Control control = Control::Gas;

    TouchControlButton() { raycastTarget = true; }
    bool pressed() const;
    static bool IsPressed(Control c);
    // Forgets every registered button (between tests).
    static void Reset();

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<int> fingers_;
};

}  // namespace tw
