/*
 * Builds a JSON snapshot of the active scene's interface from live objects, and can write it to a
 * file. Each call walks the scene afresh and keeps nothing, so the result holds for that moment
 * only.
 */
#include "app/UiDump.h"

#include <fstream>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "frontend/MenuFocus.h"

namespace {
// Walks up the parents, putting each name in front, as in "Canvas/WinPanel/Title", so equal names
// under different parents can be told apart.
std::string PathOf(const tw::GameObject& o) {
    std::string path = o.name;
    for (const tw::GameObject* p = o.parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}
}  // namespace

nlohmann::json UiDump::Describe() {
    nlohmann::json out;
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    out["scene"] = tw::SceneManager::ActiveSceneName();
    out["panels"] = nlohmann::json::array();
    out["texts"] = nlohmann::json::array();
    out["buttons"] = nlohmann::json::array();
    // The arrays are created before this point, so a reader finds all three keys even with no
    // scene.
    if (!scene) return out;
    for (tw::GameObject* root : scene->RootObjects()) {
        if (!root->activeInHierarchy() || !root->GetComponent<tw::Canvas>()) continue;
        for (tw::GameObject* child : root->children())
            if (child->activeInHierarchy() && child->GetComponent<tw::Widget>())
                out["panels"].push_back(child->name);
    }
    for (tw::Text* t : scene->FindObjectsOfType<tw::Text>())
        if (t->isActiveAndEnabled() && !t->text.empty())
            out["texts"].push_back({{"object", PathOf(t->gameObject())}, {"text", t->text}});
    // Plain names rather than paths, the form a script's click command takes.
    for (tw::Button* b : MenuFocus::Pressable(*scene)) out["buttons"].push_back(b->gameObject().name);
    // The "focus" key is left out when nothing has focus.
    if (MenuFocus* focus = scene->FindObjectOfType<MenuFocus>(); focus && focus->focused())
        out["focus"] = focus->focused()->gameObject().name;
    return out;
}

bool UiDump::Write(const std::string& path) {
    std::ofstream file(path, std::ios::trunc);
    if (!file) return false;
    file << Describe().dump(2) << "\n";
    return static_cast<bool>(file);
}
