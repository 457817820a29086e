#pragma once
#include <memory>

#include "engine/Handle.h"
#include "engine/render/SpriteRenderer.h"
#include "localisation/Localization.h"
#include "localisation/VariantTables.h"

// Puts the selected country's picture on a world sprite.
class LocalizeSpriteRenderer : public Localization {
  public:
    std::shared_ptr<const ImageReference> localizeReference;
    tw::Handle<tw::SpriteRenderer> spriteRenderer;

    void Start() override;
    void SetTargetCountryComponent() override;
    void SetTargetOnCompare() override;
};
