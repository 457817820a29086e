#pragma once
#include <map>
#include <memory>
#include <string>

#include "localisation/SelectedCountry.h"
#include "localisation/VariantTables.h"

// content/localisation.json: the selected country and the variant tables, by name. Every table
// holds exactly one record per country, record i for country i; anything else is refused with a
// ContentError naming the file and the field.
struct LocalisationContent {
    static constexpr const char* kFile = "localisation.json";

    std::shared_ptr<SelectedCountry> selected = std::make_shared<SelectedCountry>();
    std::map<std::string, std::shared_ptr<ImageReference>> images;
    std::map<std::string, std::shared_ptr<LocalizeMeshMaterialReference>> materials;
    std::map<std::string, std::shared_ptr<LocalizeMeshTextureReference>> textures;

    // Throws ContentError.
    static std::shared_ptr<const LocalisationContent> Load(const std::string& contentDir);
    // Loaded once from the race's content directory (again when that changes); an empty set, with
    // one error line, when the file is bad, so a scene built without the start-up check still builds.
    static std::shared_ptr<const LocalisationContent> Shared();
    static void ResetShared();

    // The named table, or null.
    std::shared_ptr<const ImageReference> Images(const std::string& name) const;
    std::shared_ptr<const LocalizeMeshMaterialReference> Materials(const std::string& name) const;
    std::shared_ptr<const LocalizeMeshTextureReference> Textures(const std::string& name) const;
};
