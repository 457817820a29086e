#include "localisation/LocalizeMeshMaterials.h"

void LocalizeMeshMaterials::Start() {
    if (!meshRenderer) {
        if (auto* own = GetComponent<tw::MeshRenderer>()) meshRenderer = own->HandleAs<tw::MeshRenderer>();
    }
    if (!meshRenderer) {
        NoTarget("mesh renderer");
        return;
    }
    SetTargetCountryComponent();
}

void LocalizeMeshMaterials::SetTargetCountryComponent() {
    tw::MeshRenderer* target = meshRenderer.get();
    if (!target) {
        NoTarget("mesh renderer");
        return;
    }
    if (const auto* variant = DirectVariant(localizeReference.get(), "material"))
        target->sharedMaterial = *variant;
}

void LocalizeMeshMaterials::SetTargetOnCompare() {
    tw::MeshRenderer* target = meshRenderer.get();
    if (!target) return;
    const auto* variant = SearchedVariant(localizeReference.get());
    if (variant)
        target->sharedMaterial = *variant;
    else
        target->sharedMaterial = nullptr;
}
