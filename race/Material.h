#pragma once
#include <string>

// A look shared by many track objects: changing its main texture re-skins all of them at once.
struct Material {
    std::string name;
    std::string mainTexture;  // picture name
};
