// What a track file says about one object of the edit scene that the scene's own components do
// not hold: the footprint of a tyre stack or a finished piece, and whether it came from a file.
#pragma once
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/Component.h"

class TrackPiece : public tw::Component {
  public:
    glm::vec2 size{1.0f, 1.0f};    // local x, local z, metres
    nlohmann::ordered_json entry;  // the file's record it was made from, written back with its edits
    std::string loadedName;        // the name it had when the file was read
};
