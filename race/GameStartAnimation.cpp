/*
 * Switches the start lights to green when ShowGreenLight runs, called directly or through the name
 * bound in the constructor.
 */
#include "race/GameStartAnimation.h"

#include "engine/Log.h"

namespace {
constexpr size_t kLitLights = 3;
}

GameStartAnimation::GameStartAnimation() {
    Bind("ShowGreenLight", &GameStartAnimation::ShowGreenLight);
}

void GameStartAnimation::ShowGreenLight() {
    if (lightImages.size() < kLitLights || greenGlowObj.size() < kLitLights)
        tw::Log::Error("The start lights need three lights and three glows");
    // Short lists still light what they have, and entries past the third stay as they are.
    for (size_t i = 0; i < kLitLights; ++i) {
        if (i < lightImages.size())
            if (tw::Image* light = lightImages[i].get()) light->sprite = greenLight;
        if (i < greenGlowObj.size())
            if (tw::GameObject* glow = greenGlowObj[i].get()) glow->SetActive(true);
    }
}
