#include "ads/AppOpenAdManager.h"

#include "engine/GameObject.h"
#include "engine/ResetRegistry.h"
#include "engine/Scene.h"

tw::SharedHandle<AppOpenAdManager> AppOpenAdManager::instance;

void AppOpenAdManager::Awake() {
    if (instance && instance.get() != this) {
        gameObject().scene().Destroy(&gameObject());
        return;
    }
    instance = tw::SharedHandle<AppOpenAdManager>(SharedAs<AppOpenAdManager>());
    gameObject().MarkDontDestroyOnLoad();
}

void AppOpenAdManager::Reset() {
    instance.reset();
}

TW_REGISTER_RESET(AppOpenAdManager::Reset);
