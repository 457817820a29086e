/*
 * Numbers an object's direct children: one method stores handles to them and the other names each
 * by its place in that list, so the listing must come first.
 */
#include "tools/NameEditor.h"

#include "engine/GameObject.h"

NameEditor::NameEditor() {
    Bind("GetCheckPoints", &NameEditor::GetCheckPoints);
    Bind("GetCheckpoints", &NameEditor::GetCheckPoints);
    Bind("RenamePoints", &NameEditor::RenamePoints);
}

void NameEditor::GetCheckPoints() {
    childObjects.clear();
    for (tw::GameObject* child : gameObject().children())
        if (!child->IsDestroyed()) childObjects.push_back(child->handle());
}

void NameEditor::RenamePoints() {
    for (size_t i = 0; i < childObjects.size(); ++i) {
        tw::GameObject* o = childObjects[i].get();
        // A child that has gone still uses up its index, leaving a gap.
        if (!o) continue;
        o->name = objectsBasicName + std::to_string(i);
        o->BroadcastMessage("SetCheckpointNumber", static_cast<int>(i), false);
    }
}
