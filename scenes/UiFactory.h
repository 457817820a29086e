#pragma once
#include <any>
#include <string>

#include <glm/glm.hpp>

#include "engine/Scene.h"
#include "engine/ui/Widgets.h"

// Small helpers for laying out screens in canvas units (1280x720 reference, origin top left).
class UiFactory {
  public:
    UiFactory() = delete;

    // A plain rectangle filling its parent; clear when `color` has alpha 0.
    static tw::Image* FullPanel(tw::Scene& scene, tw::GameObject* parent, const std::string& name,
                                glm::vec4 color);
    static tw::Image* Picture(tw::Scene& scene, tw::GameObject* parent, const std::string& name,
                              const std::string& sprite, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                              glm::vec4 color = glm::vec4(1.0f));
    static tw::Text* Label(tw::Scene& scene, tw::GameObject* parent, const std::string& name,
                           const std::string& text, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                           float fontSize, glm::vec4 color = glm::vec4(1.0f),
                           tw::TextAlign align = tw::TextAlign::Center);
    // A button with a caption, whose click calls `method` on `target` (with `argument`).
    static tw::Button* ButtonTo(tw::Scene& scene, tw::GameObject* parent, const std::string& name,
                                const std::string& caption, glm::vec2 anchor, glm::vec2 position,
                                glm::vec2 size, tw::Component* target, const std::string& method,
                                std::any argument = {});

    // A handle to what a builder just made, for a controller's field; empty for null.
    template <class T>
    static tw::Handle<T> Handle(T* made) {
        return made ? made->template HandleAs<T>() : tw::Handle<T>();
    }
};
