#include "localisation/LocalizeMeshTexture.h"

void LocalizeMeshTexture::Start() {
    if (!meshRenderer) {
        if (auto* own = GetComponent<tw::MeshRenderer>()) meshRenderer = own->HandleAs<tw::MeshRenderer>();
    }
    if (!meshRenderer) {
        NoTarget("mesh renderer");
        return;
    }
    SetTargetCountryComponent();
}

void LocalizeMeshTexture::SetTargetCountryComponent() {
    tw::MeshRenderer* target = meshRenderer.get();
    if (!target) {
        NoTarget("mesh renderer");
        return;
    }
    if (const auto* variant = DirectVariant(localizeReference.get(), "texture"))
        target->material().mainTexture = *variant;
}

void LocalizeMeshTexture::SetTargetOnCompare() {
    tw::MeshRenderer* target = meshRenderer.get();
    if (!target) return;
    const auto* variant = SearchedVariant(localizeReference.get());
    if (variant)
        target->material().mainTexture = *variant;
    else
        target->material().mainTexture.clear();
}
