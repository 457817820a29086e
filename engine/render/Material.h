#pragma once
#include <string>

#include <glm/vec4.hpp>

namespace tw {

// How a mesh renderer colours its mesh: a colour that multiplies the renderer's tint and a main
// texture (a picture name; empty for none) laid over meshes that carry texture coordinates. Shared
// by reference, so changing a shared material changes every renderer that draws with it.
struct Material {
    std::string name;
    glm::vec4 color{1.0f};
    std::string mainTexture;
};

}  // namespace tw
