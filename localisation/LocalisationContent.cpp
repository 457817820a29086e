/*
 * Reads the localisation file into lookup tables and keeps one loaded set for all callers. Load
 * parses the JSON and passes each part through Checker, which throws on the first bad field, so a
 * set is returned only when the whole file has passed. Shared wraps Load with a cache keyed by
 * content directory and turns a ContentError into an empty set. Images, Materials and Textures
 * then look up a table by name in whichever set the caller holds.
 */
#include "localisation/LocalisationContent.h"

#include <cmath>
#include <filesystem>

#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "race/ContentLoader.h"
#include "race/RaceOptions.h"

using json = nlohmann::json;

namespace {

std::shared_ptr<const LocalisationContent> g_shared;
// The directory g_shared was loaded for; the two are set and cleared together.
std::string g_sharedDir;

// Validates JSON values for one file. The field argument carries the path down through the calls,
// so an error can point at a place such as "images.flag[2].country".
struct Checker {
    std::string file;

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw ContentError(file, field, problem);
    }
    // Refuses unknown keys, so a misspelt optional field is reported instead of being silently
    // ignored.
    void Keys(const json& v, const std::string& field, std::initializer_list<const char*> allowed) const {
        if (!v.is_object()) Fail(field, "expected an object");
        for (const auto& [key, value] : v.items()) {
            bool known = false;
            for (const char* name : allowed) known = known || key == name;
            // An empty field means the root object, whose keys are named without a leading dot.
            if (!known) Fail(field.empty() ? key : field + "." + key, "unknown field");
        }
    }
    const json& Field(const json& v, const std::string& field, const char* key) const {
        const auto it = v.find(key);
        if (it == v.end()) Fail(field.empty() ? std::string(key) : field + "." + key, "missing field");
        return *it;
    }
    std::string Text(const json& v, const std::string& field) const {
        if (!v.is_string()) Fail(field, "expected text");
        return v.get<std::string>();
    }
    Country Letter(const json& v, const std::string& field) const {
        // A value that is not text ends up as nullopt too, so a wrong type and a wrong letter give
        // the same error.
        const auto c = v.is_string() ? CountryFromLetter(v.get<std::string>()) : std::nullopt;
        if (!c) Fail(field, "expected a country letter from A to H");
        return *c;
    }
    // The records of one table: exactly one per country, record i for country i.
    template <class Each>
    void Records(const json& table, const std::string& field, Each each) const {
        if (!table.is_array()) Fail(field, "expected a list");
        // The size is settled before the loop, which indexes the table up to kCountryValues - 1
        // without further checks.
        if (table.size() != static_cast<std::size_t>(kCountryValues))
            Fail(field, "expected exactly " + std::to_string(kCountryValues) +
                            " records, one per country A to H, found " + std::to_string(table.size()));
        for (int i = 0; i < kCountryValues; ++i) {
            const std::string at = field + "[" + std::to_string(i) + "]";
            const json& record = table[static_cast<std::size_t>(i)];
            if (!record.is_object()) Fail(at, "expected an object");
            const Country c = Letter(Field(record, at, "country"), at + ".country");
            // Keeps position and country in agreement, which lookup by position depends on. A
            // record for C at index 1 is refused, since index 1 must be B.
            if (static_cast<int>(c) != i)
                Fail(at + ".country", "record " + std::to_string(i) + " must be for country " +
                                          CountryLetter(static_cast<Country>(i)) + ", found " +
                                          CountryLetter(c));
            each(record, at, c);
        }
    }
    glm::vec4 Colour(const json& v, const std::string& field) const {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
            Fail(field, "expected 3 or 4 numbers from 0 to 1");
        // Starting from ones makes the fourth component 1 when only three are given: [0.2, 0.4,
        // 0.6] becomes (0.2, 0.4, 0.6, 1).
        glm::vec4 c(1.0f);
        for (std::size_t k = 0; k < v.size(); ++k) {
            // The type test comes first because get<double>() throws the JSON library's own error
            // on text, not a ContentError.
            if (!v[k].is_number() || !std::isfinite(v[k].get<double>()) || v[k].get<double>() < 0.0 ||
                v[k].get<double>() > 1.0)
                Fail(field + "[" + std::to_string(k) + "]", "expected a number from 0 to 1");
            c[static_cast<int>(k)] = v[k].get<float>();
        }
        return c;
    }
    template <class Fn>
    void Tables(const json& root, const char* key, Fn fn) const {
        const auto it = root.find(key);
        // A missing group is allowed and leaves its map empty; only "selected" is required.
        if (it == root.end()) return;
        if (!it->is_object()) Fail(key, "expected an object of named tables");
        for (const auto& [name, table] : it->items()) {
            if (name.empty()) Fail(key, "a table needs a name");
            fn(name, table, std::string(key) + "." + name);
        }
    }
};

}  // namespace

std::shared_ptr<const LocalisationContent> LocalisationContent::Load(const std::string& contentDir) {
    const std::string file = (std::filesystem::path(contentDir) / kFile).string();
    const json root = ContentLoader::ReadFile(file);
    const Checker check{file};
    check.Keys(root, "", {"selected", "images", "materials", "textures"});
    auto out = std::make_shared<LocalisationContent>();
    out->selected->Selected = check.Letter(check.Field(root, "", "selected"), "selected");

    check.Tables(root, "images", [&](const std::string& name, const json& table, const std::string& field) {
        auto t = std::make_shared<ImageReference>();
        check.Records(table, field, [&](const json& r, const std::string& at, Country c) {
            check.Keys(r, at, {"country", "picture"});
            // Records calls back in country order, so appending puts each variant at its country's
            // index.
            t->I_Images.push_back({c, check.Text(check.Field(r, at, "picture"), at + ".picture")});
        });
        out->images[name] = t;
    });
    check.Tables(root, "materials",
                 [&](const std::string& name, const json& table, const std::string& field) {
                     auto t = std::make_shared<LocalizeMeshMaterialReference>();
                     check.Records(table, field, [&](const json& r, const std::string& at, Country c) {
                         check.Keys(r, at, {"country", "name", "color", "mainTexture"});
                         auto m = std::make_shared<tw::Material>();
                         m->name = check.Text(check.Field(r, at, "name"), at + ".name");
                         // Colour and texture are optional; when absent, the new material keeps
                         // its defaults. The name is required.
                         if (r.contains("color")) m->color = check.Colour(r["color"], at + ".color");
                         if (r.contains("mainTexture"))
                             m->mainTexture = check.Text(r["mainTexture"], at + ".mainTexture");
                         // The table holds the material by shared pointer, so every user of this
                         // variant gets the same object.
                         t->MReferences.push_back({c, std::move(m)});
                     });
                     out->materials[name] = t;
                 });
    check.Tables(root, "textures", [&](const std::string& name, const json& table, const std::string& field) {
        auto t = std::make_shared<LocalizeMeshTextureReference>();
        check.Records(table, field, [&](const json& r, const std::string& at, Country c) {
            check.Keys(r, at, {"country", "texture"});
            t->TReferences.push_back({c, check.Text(check.Field(r, at, "texture"), at + ".texture")});
        });
        out->textures[name] = t;
    });
    return out;
}

std::shared_ptr<const LocalisationContent> LocalisationContent::Shared() {
    // The empty set left by a failed load is cached as well, so a bad file is neither read nor
    // logged again until the directory changes or the cache is reset.
    if (g_shared && g_sharedDir == RaceOptions::contentDir) return g_shared;
    // Stored before the load, so a ContentError is remembered against this directory too.
    g_sharedDir = RaceOptions::contentDir;
    try {
        g_shared = Load(g_sharedDir);
    } catch (const ContentError& e) {
        tw::Log::Error(e.what());
        g_shared = std::make_shared<LocalisationContent>();
    }
    return g_shared;
}

void LocalisationContent::ResetShared() {
    // Callers still holding the old set keep it alive through their own pointers; only the next
    // Shared() call loads anew.
    g_shared.reset();
    g_sharedDir.clear();
}

TW_REGISTER_RESET(LocalisationContent::ResetShared);

namespace {
template <class Map>
auto Named(const Map& map, const std::string& name) -> typename Map::mapped_type {
    const auto it = map.find(name);
    // Uses find because operator[] would insert a null table for an unknown name, and cannot be
    // called on a const map.
    return it == map.end() ? nullptr : it->second;
}
}  // namespace

std::shared_ptr<const ImageReference> LocalisationContent::Images(const std::string& name) const {
    return Named(images, name);
}
std::shared_ptr<const LocalizeMeshMaterialReference> LocalisationContent::Materials(
    const std::string& name) const {
    return Named(materials, name);
}
std::shared_ptr<const LocalizeMeshTextureReference> LocalisationContent::Textures(
    const std::string& name) const {
    return Named(textures, name);
}
