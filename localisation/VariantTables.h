#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "localisation/Country.h"

// Lookups shared by the variant tables: by position, and by each record's own country.
namespace variant_lookup {
// Record `id`'s variant; null when the table has no such record.
template <class Records, class Field>
auto ByPosition(const Records& records, int id, Field field) -> decltype(&(records.front().*field)) {
    if (id < 0 || static_cast<std::size_t>(id) >= records.size()) return nullptr;
    return &(records[static_cast<std::size_t>(id)].*field);
}
// The first of the first eight records whose country matches; null when none does.
template <class Records, class Field>
auto ByCountry(const Records& records, Country country, Field field) -> decltype(&(records.front().*field)) {
    const std::size_t n = std::min(records.size(), static_cast<std::size_t>(kCountryValues));
    for (std::size_t i = 0; i < n; ++i)
        if (records[i].CurrentCountry == country) return &(records[i].*field);
    return nullptr;
}
}  // namespace variant_lookup

// Pictures by country (for image widgets and world sprites).
struct ImageReference {
    struct Reference {
        Country CurrentCountry = Country::A;
        std::string ImageSprite;
    };
    std::vector<Reference> I_Images;

    const std::string* GetComponent(int id) const {
        return variant_lookup::ByPosition(I_Images, id, &Reference::ImageSprite);
    }
    const std::string* FindComponent(Country _country) const {
        return variant_lookup::ByCountry(I_Images, _country, &Reference::ImageSprite);
    }
};

// Materials by country (for mesh renderers).
struct LocalizeMeshMaterialReference {
    struct Reference {
        Country CurrentCountry = Country::A;
        std::shared_ptr<tw::Material> MeshMaterial;
    };
    std::vector<Reference> MReferences;

    const std::shared_ptr<tw::Material>* GetComponent(int id) const {
        return variant_lookup::ByPosition(MReferences, id, &Reference::MeshMaterial);
    }
    const std::shared_ptr<tw::Material>* FindComponent(Country _country) const {
        return variant_lookup::ByCountry(MReferences, _country, &Reference::MeshMaterial);
    }
};

// Main textures by country (picture names, for a mesh renderer's own material).
struct LocalizeMeshTextureReference {
    struct Reference {
        Country CurrentCountry = Country::A;
        std::string MeshTexture;
    };
    std::vector<Reference> TReferences;

    const std::string* GetComponent(int id) const {
        return variant_lookup::ByPosition(TReferences, id, &Reference::MeshTexture);
    }
    const std::string* FindComponent(Country _country) const {
        return variant_lookup::ByCountry(TReferences, _country, &Reference::MeshTexture);
    }
};
