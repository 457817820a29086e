// Track-authoring helper: finds the tyre stacks (or any objects) by tag and name, gives them box
// colliders or takes them away, and gathers matching children under a new parent.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

class ColliderFinder : public tw::Component {
  public:
    std::string contextFindObjectsWithTag = "public void FindObjectsWithTag";
    std::string objTag = "Untagged";
    std::string contexRemoveColliders = "RemoveCollider";
    std::string contexAddBoxCollider = "AddBoxCollider";
    std::vector<tw::Handle<tw::GameObject>> listOfobjects;
    tw::Handle<tw::GameObject> parentObj;
    std::string findItemName = "Tires";

    ColliderFinder();

    // Lists every object tagged `objTag` whose name holds `findItemName`, in scene order. The
    // list is rebuilt on each run, so running it twice finds each object once.
    void FindObjectsWithTag();
    // Takes every collider off the listed objects at once.
    void RemoveCollider();
    // Gives each listed object one box collider; an object that already has one keeps it.
    void AddBoxCollider();
    // Moves the direct children whose names hold `findItemName` under `parentObj`.
    void FindAndSetChild();
};
