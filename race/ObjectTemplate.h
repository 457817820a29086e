#pragma once
#include <functional>

#include "engine/Scene.h"

// A ready-made group of objects that can be copied into a scene any number of times: the
// builder creates the objects under `parent` (or at the root) and returns the group's root.
class ObjectTemplate {
  public:
    using Builder = std::function<tw::GameObject*(tw::Scene&, tw::GameObject* parent)>;

    ObjectTemplate() = default;
    explicit ObjectTemplate(Builder builder) : builder_(std::move(builder)) {}

    explicit operator bool() const { return static_cast<bool>(builder_); }
    // The whole copy wakes together once it is complete; null when there is no builder.
    tw::GameObject* Instantiate(tw::Scene& scene, tw::GameObject* parent = nullptr) const;

  private:
    Builder builder_;
};
