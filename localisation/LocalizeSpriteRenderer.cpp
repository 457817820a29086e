#include "localisation/LocalizeSpriteRenderer.h"

void LocalizeSpriteRenderer::Start() {
    if (!spriteRenderer) {
        if (auto* own = GetComponent<tw::SpriteRenderer>())
            spriteRenderer = own->HandleAs<tw::SpriteRenderer>();
    }
    if (!spriteRenderer) {
        NoTarget("sprite renderer");
        return;
    }
    SetTargetCountryComponent();
}

void LocalizeSpriteRenderer::SetTargetCountryComponent() {
    tw::SpriteRenderer* target = spriteRenderer.get();
    if (!target) {
        NoTarget("sprite renderer");
        return;
    }
    if (const auto* variant = DirectVariant(localizeReference.get(), "sprite")) target->sprite = *variant;
}

void LocalizeSpriteRenderer::SetTargetOnCompare() {
    tw::SpriteRenderer* target = spriteRenderer.get();
    if (!target) return;
    const auto* variant = SearchedVariant(localizeReference.get());
    if (variant)
        target->sprite = *variant;
    else
        target->sprite.clear();
}
