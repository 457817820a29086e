/*
 * Supplies what LocalizeTarget needs for world sprites; it reads the same table type as
 * LocalizeImage, so one picture table can serve both.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/render/SpriteRenderer.h"
#include "localisation/Localization.h"
#include "localisation/VariantTables.h"

// Puts the selected country's picture on a world sprite.
class LocalizeSpriteRenderer
    : public LocalizeTarget<LocalizeSpriteRenderer, tw::SpriteRenderer, ImageReference> {
  public:
    // When empty at start, it takes the renderer on the component's own object.
    tw::Handle<tw::SpriteRenderer> spriteRenderer;

    static tw::Handle<tw::SpriteRenderer>& TargetOf(LocalizeSpriteRenderer& self) {
        return self.spriteRenderer;
    }
    // Null arrives only from the search path; the direct lookup skips the call.
    static void Put(tw::SpriteRenderer& target, const std::string* variant);
    static constexpr const char* kTargetName = "sprite renderer";
    static constexpr const char* kVariantName = "sprite";
};
