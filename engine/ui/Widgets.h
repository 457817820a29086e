#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/TextAlign.h"
#include "engine/ui/Widget.h"

namespace tw {

// The widget kinds sit in an inline namespace of their own, so they are written tw::Image and so on
// as ever but never share a linker name with the graphics backend's pixel buffer, also called
// Image: two classes of one name would have their inline functions merged into one.
inline namespace ui {

class Text : public Widget {
  public:
    std::string text;
    float fontSize = 28.0f;
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    bool outline = true;
};

class Image : public Widget {
  public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    std::string sprite;  // picture name; empty draws a plain coloured panel
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;
    bool preserveAspect = false;
    float cornerRadius = 0.0f;
};

// A listener bound by method name (as a scene editor would) or a plain function.
struct Listener {
    Handle<Component> target;
    std::string method;
    std::any argument;
    std::function<void()> function;
    void Fire() const;
};

class Button : public Widget {
  public:
    Button() { raycastTarget = true; }
    bool interactable = true;
    // Whether the keyboard or game-controller focus may come to rest here by itself when it is
    // placed afresh (a screen opens or closes). False for a button that must be meant, such as an
    // ad's picture: it is reached by a tap or by moving the focus onto it, never by default.
    bool takesFirstFocus = true;
    std::vector<Listener> onClick;

    void AddListener(Component* target, const std::string& method, std::any argument = {});
    void AddListener(std::function<void()> fn);
    // What a tap on the button does; ignored while not interactable.
    void Click();
    bool pressed() const { return pressed_; }

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnDisable() override { pressed_ = false; }

  private:
    bool pressed_ = false;
};

class Slider : public Widget {
  public:
    Slider() { raycastTarget = true; }
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<std::function<void(float)>> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);  // clamps, notifies on change
    void SetValueWithoutNotify(float v);
    void OnPointerDown(const PointerEvent& e) override;

  private:
    float Clamp(float v) const;
    float value_ = 0.0f;
};

class Dropdown : public Widget {
  public:
    Dropdown() { raycastTarget = true; }
    std::vector<std::string> options;
    std::vector<std::function<void(int)>> onValueChanged;
    bool interactable = true;

    int value() const { return value_; }
    void SetValue(int v);  // clamps to the options, notifies on change
    void SetValueWithoutNotify(int v);
    void OnPointerClick(const PointerEvent&) override;

  private:
    int value_ = 0;
};

class InputField : public Widget {
  public:
    InputField() { raycastTarget = true; }
    int characterLimit = 0;  // 0: no limit
    std::string placeholder;
    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(const std::string& t);  // keeps the limit and valid UTF-8, notifies on change
    void EndEdit();
    bool focused() const { return focused_; }
    void Focus() { focused_ = true; }  // starts typing in the field, as a tap on it does
    void OnPointerClick(const PointerEvent&) override { Focus(); }

  private:
    std::string text_;
    bool focused_ = false;
};

class ScrollRect : public Widget {
  public:
    bool horizontal = false;
    bool vertical = true;
    Handle<Widget> content;
    glm::vec2 normalizedPosition{0.0f, 1.0f};  // 0..1; y 1 is the top
};

// Cuts what the object's children draw to the rectangle of the object's own widget, as a scroll
// area cuts its content: a picture sliding in from outside a frame shows only inside the frame.
class RectMask : public Component {};

// Text floating in the 3D scene (names over karts).
class TextMesh : public Component {
  public:
    std::string text;
    glm::vec4 color{1.0f};
    float characterSize = 1.0f;
};

}  // namespace ui
}  // namespace tw
