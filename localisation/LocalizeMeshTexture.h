#pragma once
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/render/Camera.h"
#include "localisation/Localization.h"
#include "localisation/VariantTables.h"

// Puts the selected country's main texture on a mesh renderer's own material, so renderers that
// shared the material keep theirs.
class LocalizeMeshTexture
    : public LocalizeTarget<LocalizeMeshTexture, tw::MeshRenderer, LocalizeMeshTextureReference> {
  public:
    tw::Handle<tw::MeshRenderer> meshRenderer;

    static tw::Handle<tw::MeshRenderer>& TargetOf(LocalizeMeshTexture& self) { return self.meshRenderer; }
    static void Put(tw::MeshRenderer& target, const std::string* variant);
    static constexpr const char* kTargetName = "mesh renderer";
    static constexpr const char* kVariantName = "texture";
};
