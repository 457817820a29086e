/*
 * Finds scene objects by tag and name fragment and edits their colliders. FindObjectsWithTag fills
 * listOfobjects, and RemoveCollider and AddBoxCollider work on that list, so they change nothing
 * while it is empty. FindAndSetChild ignores the list and works on this object's own children. The
 * constructor binds all four methods to text names so that they can be called by name.
 */
#include "tools/ColliderFinder.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "tools/TrackPiece.h"

ColliderFinder::ColliderFinder() {
    Bind("FindObjectsWithTag", &ColliderFinder::FindObjectsWithTag);
    Bind("RemoveCollider", &ColliderFinder::RemoveCollider);
    Bind("AddBoxCollider", &ColliderFinder::AddBoxCollider);
    Bind("FindAndSetChild", &ColliderFinder::FindAndSetChild);
}

void ColliderFinder::FindObjectsWithTag() {
    listOfobjects.clear();
    for (tw::GameObject* o : gameObject().scene().FindWithTag(objTag)) {
        if (o->IsDestroyed()) continue;
        if (o->name.find(findItemName) != std::string::npos) listOfobjects.push_back(o->handle());
    }
    tw::Log::Info("ColliderFinder: " + std::to_string(listOfobjects.size()) + " objects tagged \"" + objTag +
                  "\" named like \"" + findItemName + "\"");
}

void ColliderFinder::RemoveCollider() {
    for (auto& h : listOfobjects) {
        tw::GameObject* o = h.get();
        if (!o) continue;
        for (tw::Collider* c : o->GetComponents<tw::Collider>()) o->scene().Destroy(c);
    }
    gameObject().scene().FlushDestroyed();
}

void ColliderFinder::AddBoxCollider() {
    for (auto& h : listOfobjects) {
        tw::GameObject* o = h.get();
        if (!o || o->GetComponent<tw::BoxCollider>()) continue;
        auto* box = o->AddComponent<tw::BoxCollider>();
        // A track piece sets the box from its footprint: size (2, 3) gives a box 2 wide, 1 high
        // and 3 deep. Other objects keep the component's default size.
        if (const TrackPiece* piece = o->GetComponent<TrackPiece>())
            box->size = {piece->size.x, 1.0f, piece->size.y};
    }
}

void ColliderFinder::FindAndSetChild() {
    tw::GameObject* target = parentObj.get();
    if (!target) {
        tw::Log::Error("ColliderFinder: FindAndSetChild has no parentObj to move children under");
        return;
    }
    // Matches are gathered first because SetParent changes the child list that the first loop
    // walks.
    std::vector<tw::GameObject*> found;
    for (tw::GameObject* child : gameObject().children())
        if (child->name.find(findItemName) != std::string::npos) found.push_back(child);
    for (tw::GameObject* child : found) child->SetParent(target, true);
}
