#pragma once
#include <memory>

#include "engine/Handle.h"
#include "engine/render/Camera.h"
#include "localisation/Localization.h"
#include "localisation/VariantTables.h"

// Puts the selected country's material on a mesh renderer (shared, as the table holds it).
class LocalizeMeshMaterials : public Localization {
  public:
    std::shared_ptr<const LocalizeMeshMaterialReference> localizeReference;
    tw::Handle<tw::MeshRenderer> meshRenderer;

    void Start() override;
    void SetTargetCountryComponent() override;
    void SetTargetOnCompare() override;
};
