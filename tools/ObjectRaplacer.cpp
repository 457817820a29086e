/*
 * Swaps listed placeholder children for finished pieces. FindChildObjects must run first: it fills
 * targetObjects and targetCount, which bound the loop in ReplaceObjects. Each swap uses up one
 * entry of Replacements, so a piece is placed once and a run can end with placeholders left over.
 */
#include "tools/ObjectRaplacer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

ObjectRaplacer::ObjectRaplacer() {
    Bind("FindChildObjects", &ObjectRaplacer::FindChildObjects);
    Bind("ReplaceObjects", &ObjectRaplacer::ReplaceObjects);
}

void ObjectRaplacer::FindChildObjects() {
    targetObjects.clear();
    for (tw::GameObject* child : gameObject().children())
        if (!child->IsDestroyed() && child->name.find(findItemName) != std::string::npos)
            targetObjects.push_back(child->handle());
    targetCount = static_cast<int>(targetObjects.size());
}

void ObjectRaplacer::ReplaceObjects() {
    replaced_ = 0;
    tw::GameObject* parent = targetParent.get();
    if (!parent) parent = &gameObject();
    // targetCount is public and can be set lower to swap only the first few; taking the smaller
    // value keeps the index inside the list.
    const int count = std::min(targetCount, static_cast<int>(targetObjects.size()));
    for (int k = 0; k < count; ++k) {
        tw::GameObject* placeholder = targetObjects[k].get();
        if (!placeholder || placeholder->IsDestroyed()) continue;  // replaced by an earlier run
        const bool placeholderNamed = placeholder->name.find(findItemName) != std::string::npos;
        for (auto it = Replacements.begin(); it != Replacements.end(); ++it) {
            tw::GameObject* candidate = it->get();
            if (!candidate || candidate->IsDestroyed()) continue;
            tw::Log::Info(placeholder->name + " name:  " + candidate->name);
            const bool candidateNamed = candidate->name.find(findItemName) != std::string::npos;
            // With the fragment Tires, a placeholder Tires_3 takes TiresRed and passes over Cone.
            if (candidateNamed != placeholderNamed) continue;
            candidate->SetParent(parent, true);
            candidate->transform.SetPosition(placeholder->transform.position());
            candidate->transform.SetRotation(placeholder->transform.rotation());
            placeholder->scene().Destroy(placeholder);
            // Erasing invalidates the iterator, so the loop has to break before using it again.
            Replacements.erase(it);
            ++replaced_;
            break;
        }
    }
    gameObject().scene().FlushDestroyed();
}
