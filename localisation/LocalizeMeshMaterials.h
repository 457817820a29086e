#pragma once
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/render/Camera.h"
#include "localisation/Localization.h"
#include "localisation/VariantTables.h"

// Puts the selected country's material on a mesh renderer (shared, as the table holds it).
class LocalizeMeshMaterials
    : public LocalizeTarget<LocalizeMeshMaterials, tw::MeshRenderer, LocalizeMeshMaterialReference> {
  public:
    tw::Handle<tw::MeshRenderer> meshRenderer;

    static tw::Handle<tw::MeshRenderer>& TargetOf(LocalizeMeshMaterials& self) { return self.meshRenderer; }
    static void Put(tw::MeshRenderer& target, const std::shared_ptr<tw::Material>* variant);
    static constexpr const char* kTargetName = "mesh renderer";
    static constexpr const char* kVariantName = "material";
};
