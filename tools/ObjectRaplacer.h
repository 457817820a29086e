// Track-authoring helper placed on the parent of placeholder objects: swaps each placeholder for
// a finished piece whose name matches it.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

class ObjectRaplacer : public tw::Component {
  public:
    std::vector<tw::Handle<tw::GameObject>> Replacements;   // the finished pieces, used up in order
    std::vector<tw::Handle<tw::GameObject>> targetObjects;  // the placeholders found
    std::string findItemName = "Tires";
    std::string contextFindChildObjects = "FindChildObjects";
    int targetCount = 0;
    std::string contextReplaceObjects = "ReplaceObjects";
    tw::Handle<tw::GameObject> targetParent;

    ObjectRaplacer();

    // Lists the direct children whose names hold `findItemName` (rebuilt on each run).
    void FindChildObjects();
    // For each placeholder, the first finished piece whose name agrees with it (both hold
    // `findItemName` or neither does) takes its place, its world position and its world
    // rotation; the placeholder goes. A placeholder with no match stays, and one already
    // replaced is never touched again.
    void ReplaceObjects();
    int ReplacedCount() const { return replaced_; }

  private:
    int replaced_ = 0;
};
