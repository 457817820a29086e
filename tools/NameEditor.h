// Track-authoring helper placed on the parent of a track's checkpoints: numbers them in child order.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

class NameEditor : public tw::Component {
  public:
    std::string ContextCheckPoints = "GetCheckpoints";
    std::string ContextRenamePoints = "RenamePoints";
    std::vector<tw::Handle<tw::GameObject>> childObjects;
    std::string objectsBasicName = "CheckPoint";

    NameEditor();

    // Lists the direct children in child order (the list is rebuilt on each run).
    void GetCheckPoints();
    // Names child i `objectsBasicName` + i and tells it and its descendants its number through
    // the "SetCheckpointNumber" message.
    void RenamePoints();
};
