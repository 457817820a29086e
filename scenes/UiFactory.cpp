/*
 * Builds single widgets for screens that are laid out in code. Each builder creates a child
 * object, adds the widget, sets its look and returns the pointer for further changes. Picture,
 * Label and ButtonTo share Place for anchor, position and size, while FullPanel stretches over its
 * parent instead.
 */
#include "scenes/UiFactory.h"

namespace {
// W must be a widget component with SetAnchor, anchoredPosition and sizeDelta, as these are set
// without knowing the type.
template <class W>
W* Place(tw::Scene& scene, tw::GameObject* parent, const std::string& name, glm::vec2 anchor,
         glm::vec2 position, glm::vec2 size) {
    tw::GameObject* o = scene.CreateObject(name, parent);
    W* w = o->AddComponent<W>();
    w->SetAnchor(anchor);
    w->anchoredPosition = position;
    w->sizeDelta = size;
    return w;
}
}  // namespace

tw::Image* UiFactory::FullPanel(tw::Scene& scene, tw::GameObject* parent, const std::string& name,
                                glm::vec4 color) {
    tw::GameObject* o = scene.CreateObject(name, parent);
    tw::Image* panel = o->AddComponent<tw::Image>();
    panel->Stretch();
    panel->color = color;
    return panel;
}

tw::Image* UiFactory::Picture(tw::Scene& scene, tw::GameObject* parent, const std::string& name,
                              const std::string& sprite, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                              glm::vec4 color) {
    tw::Image* image = Place<tw::Image>(scene, parent, name, anchor, position, size);
    image->sprite = sprite;
    image->color = color;
    return image;
}

tw::Text* UiFactory::Label(tw::Scene& scene, tw::GameObject* parent, const std::string& name,
                           const std::string& text, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                           float fontSize, glm::vec4 color, tw::TextAlign align) {
    tw::Text* label = Place<tw::Text>(scene, parent, name, anchor, position, size);
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = align;
    return label;
}

tw::Button* UiFactory::ButtonTo(tw::Scene& scene, tw::GameObject* parent, const std::string& name,
                                const std::string& caption, glm::vec2 anchor, glm::vec2 position,
                                glm::vec2 size, tw::Component* target, const std::string& method,
                                std::any argument) {
    tw::Button* button = Place<tw::Button>(scene, parent, name, anchor, position, size);
    button->color = glm::vec4(0.95f, 0.62f, 0.12f, 1.0f);
    // The method is given by name in a string, so the compiler does not notice a misspelled one.
    button->AddListener(target, method, std::move(argument));
    tw::GameObject* o = &button->gameObject();
    // An empty caption adds no text object at all, which leaves the button's face free.
    if (!caption.empty()) {
        // The caption's box equals the button's, and its letters take 45% of the height: a button
        // 80 units tall gets font size 36.
        tw::Text* text = Label(scene, o, "Caption", caption, {0.5f, 0.5f}, {0, 0}, size, size.y * 0.45f);
        text->bold = true;
    }
    return button;
}
