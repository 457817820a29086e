#pragma once
#include <memory>

#include "engine/Handle.h"
#include "engine/render/Camera.h"
#include "localisation/Localization.h"
#include "localisation/VariantTables.h"

// Puts the selected country's main texture on a mesh renderer's own material, so renderers that
// shared the material keep theirs.
class LocalizeMeshTexture : public Localization {
  public:
    std::shared_ptr<const LocalizeMeshTextureReference> localizeReference;
    tw::Handle<tw::MeshRenderer> meshRenderer;

    void Start() override;
    void SetTargetCountryComponent() override;
    void SetTargetOnCompare() override;
};
