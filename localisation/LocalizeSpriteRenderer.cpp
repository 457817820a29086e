/*
 * Stores the variant's picture name on the sprite, or an empty one for null.
 */
#include "localisation/LocalizeSpriteRenderer.h"

void LocalizeSpriteRenderer::Put(tw::SpriteRenderer& target, const std::string* variant) {
    target.sprite = variant ? *variant : std::string();
}
