// Country-localised art: the variant tables as content, and the four components that put the
// selected country's variant on their target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"
#include "localisation/LocalisationContent.h"
#include "localisation/LocalizeImage.h"
#include "localisation/LocalizeMeshMaterials.h"
#include "localisation/LocalizeMeshTexture.h"
#include "localisation/LocalizeSpriteRenderer.h"
#include "race/ContentLoader.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// "P0", "T3" ...: put together by appending, since a one-letter literal + std::to_string(i)
// trips a false -Wrestrict in GCC 12 at -O3.
std::string Numbered(char letter, size_t i) {
    std::string name(1, letter);
    name += std::to_string(i);
    return name;
}

// Eight pictures "P0".."P7", record i for country i unless a case reorders them.
std::shared_ptr<ImageReference> Pictures(std::vector<int> countries = {0, 1, 2, 3, 4, 5, 6, 7}) {
    auto t = std::make_shared<ImageReference>();
    // The name follows the position, not the country: {6, 3} gives P0 for country 6 and P1 for
    // country 3, so a result tells which record was picked.
    for (size_t i = 0; i < countries.size(); ++i)
        t->I_Images.push_back({static_cast<Country>(countries[i]), Numbered('P', i)});
    return t;
}

std::shared_ptr<SelectedCountry> Selected(Country c) {
    auto s = std::make_shared<SelectedCountry>();
    s->Selected = c;
    return s;
}

class Localised : public ::testing::Test {
  protected:
    void SetUp() override { tw::Engine::Reset(); }
    void TearDown() override { tw::Engine::Reset(); }
    // Registers the builder under one fixed name, loads it and steps one frame, so the components
    // have had their start when the scene is returned. The builders capture locals of the test by
    // reference and must not be run again once the test body has ended.
    tw::Scene& Load(tw::SceneBuilder build) {
        tw::SceneManager::Register("Localised", std::move(build));
        runner.Load("Localised");
        runner.StepFrame();
        return *tw::SceneManager::ActiveScene();
    }
    tw::HeadlessRunner runner;
};

// Four objects share one selected country, each with a different kind of target. Country C is 2,
// so record 2 of each table has to win: P2, the third material, T2.
TEST_F(Localised, EachComponentPutsTheSelectedCountrysVariantOnTheTargetOfItsOwnObject) {
    auto materials = std::make_shared<LocalizeMeshMaterialReference>();
    auto textures = std::make_shared<LocalizeMeshTextureReference>();
    for (int i = 0; i < kCountryValues; ++i) {
        materials->MReferences.push_back(
            {static_cast<Country>(i),
             std::make_shared<tw::Material>(tw::Material{Numbered('M', i), glm::vec4(1.0f), ""})});
        textures->TReferences.push_back({static_cast<Country>(i), Numbered('T', i)});
    }
    const auto country = Selected(Country::C);
    tw::Scene& scene = Load([&](tw::Scene& s) {
        tw::GameObject* a = s.CreateObject("Picture");
        a->AddComponent<tw::Image>()->sprite = "Untouched";
        auto* image = a->AddComponent<LocalizeImage>();
        image->currentCountry = country;
        image->localizeReference = Pictures();
        tw::GameObject* b = s.CreateObject("Sprite");
        b->AddComponent<tw::SpriteRenderer>();
        auto* sprite = b->AddComponent<LocalizeSpriteRenderer>();
        sprite->currentCountry = country;
        sprite->localizeReference = Pictures();
        tw::GameObject* c = s.CreateObject("Billboard");
        c->AddComponent<tw::MeshRenderer>();
        auto* material = c->AddComponent<LocalizeMeshMaterials>();
        material->currentCountry = country;
        material->localizeReference = materials;
        tw::GameObject* d = s.CreateObject("Banner");
        d->AddComponent<tw::MeshRenderer>();
        auto* texture = d->AddComponent<LocalizeMeshTexture>();
        texture->currentCountry = country;
        texture->localizeReference = textures;
    });
    EXPECT_EQ(scene.Find("Picture")->GetComponent<tw::Image>()->sprite, "P2");
    EXPECT_EQ(scene.Find("Sprite")->GetComponent<tw::SpriteRenderer>()->sprite, "P2");
    // Compares pointers: the renderer gets the table's own material object, not a copy of it.
    EXPECT_EQ(scene.Find("Billboard")->GetComponent<tw::MeshRenderer>()->sharedMaterial,
              materials->MReferences[2].MeshMaterial);
    // The builder gave this renderer no material, yet it must end up with one to carry the
    // texture.
    EXPECT_EQ(scene.Find("Banner")->GetComponent<tw::MeshRenderer>()->sharedMaterial->mainTexture, "T2");
}

TEST_F(Localised, ATextureGoesOnTheRenderersOwnMaterialSoOthersSharingItKeepTheirs) {
    // One material on two renderers. Writing the texture straight into it would change Other as
    // well, which the last two checks would show.
    auto shared = std::make_shared<tw::Material>(tw::Material{"Shared", glm::vec4(0.5f), "Original"});
    auto textures = std::make_shared<LocalizeMeshTextureReference>();
    for (int i = 0; i < kCountryValues; ++i)
        textures->TReferences.push_back({static_cast<Country>(i), Numbered('T', i)});
    tw::Scene& scene = Load([&](tw::Scene& s) {
        for (const char* name : {"Localised", "Other"})
            s.CreateObject(name)->AddComponent<tw::MeshRenderer>()->sharedMaterial = shared;
        // Find already works while the scene is being built; the loop above has just added the
        // object.
        auto* t = s.Find("Localised")->AddComponent<LocalizeMeshTexture>();
        t->currentCountry = Selected(Country::E);
        t->localizeReference = textures;
    });
    const auto* localised = scene.Find("Localised")->GetComponent<tw::MeshRenderer>();
    EXPECT_EQ(localised->sharedMaterial->mainTexture, "T4");
    EXPECT_EQ(localised->sharedMaterial->color, glm::vec4(0.5f)) << "the copy keeps the rest of the material";
    EXPECT_EQ(scene.Find("Other")->GetComponent<tw::MeshRenderer>()->sharedMaterial, shared);
    EXPECT_EQ(shared->mainTexture, "Original");
}

// Direct lookup, its fallback to the search, and the search itself, on one picture widget.
TEST_F(Localised, DirectLookupFallsBackToTheSearchAndLeavesTheTargetAloneWhenNeitherFinds) {
    struct Case {
        const char* name;
        std::vector<int> countries;
        Country selected;
        std::string direct;    // after the start
        std::string searched;  // after SetTargetOnCompare
        int errors;            // error lines from the start
    };
    // The direct lookup takes the country's number as a position. In the reversed table B is 1, so
    // it gives record 1, P1, although that one is for country 6; the search finds country 1 in
    // record 6, P6. In {6, 3} D is 3, past the end, so the start falls back to the search and
    // finds record 1. In {0, 1, 2} neither way finds H, so the start leaves Before in place and
    // logs an error.
    const Case cases[] = {
        {"in order", {0, 1, 2, 3, 4, 5, 6, 7}, Country::D, "P3", "P3", 0},
        {"out of order: position wins, search reads the country",
         {7, 6, 5, 4, 3, 2, 1, 0},
         Country::B,
         "P1",
         "P6",
         0},
        {"short table, the country is in it", {6, 3}, Country::D, "P1", "P1", 0},
        {"short table without the country", {0, 1, 2}, Country::H, "Before", "", 1},
        {"empty table", {}, Country::A, "Before", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the test, not for each case, so the loop resets the engine itself.
        // The capture comes after the reset and before the load, to hold the lines of this start.
        tw::Engine::Reset();
        tw::LogCapture log;
        tw::Scene& scene = Load([&](tw::Scene& s) {
            tw::GameObject* o = s.CreateObject("Picture");
            o->AddComponent<tw::Image>()->sprite = "Before";
            auto* l = o->AddComponent<LocalizeImage>();
            l->currentCountry = Selected(c.selected);
            l->localizeReference = Pictures(c.countries);
        });
        tw::GameObject* o = scene.Find("Picture");
        EXPECT_EQ(o->GetComponent<tw::Image>()->sprite, c.direct);
        // Read before the search is called by name below, so a line logged by that call is not
        // counted.
        EXPECT_EQ(static_cast<int>(log.Lines().size()), c.errors);
        o->GetComponent<LocalizeImage>()->CallMethod("SetTargetOnCompare");
        EXPECT_EQ(o->GetComponent<tw::Image>()->sprite, c.searched);
    }
}

// Each component sits on an object without the renderer or image it needs. The load already
// stepped one frame and two more follow, yet two lines in total are expected: one for each
// component, not one a frame.
TEST_F(Localised, AComponentWithNoTargetAnywhereIsSkippedWithOneErrorLine) {
    tw::LogCapture log;
    Load([&](tw::Scene& s) {
        auto* l = s.CreateObject("Empty")->AddComponent<LocalizeMeshMaterials>();
        l->currentCountry = Selected(Country::A);
        l->localizeReference = std::make_shared<LocalizeMeshMaterialReference>();
        auto* i = s.CreateObject("Bare")->AddComponent<LocalizeImage>();
        i->currentCountry = Selected(Country::A);
        i->localizeReference = Pictures();
    });
    runner.StepFrames(2);
    EXPECT_EQ(log.Count("to localise, skipped"), 2);
}

// A content directory holding only localisation.json.
class LocalisationFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory.
        dir = fs::temp_directory_path() / ("tw-localisation-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Records run in order from country A, as the loader demands. A count below kCountryValues
    // makes a table that is too short.
    static json Table(const std::string& field, int count = kCountryValues) {
        // Starts as an explicit array, so that it stays one even with no records; a bare json
        // would be null.
        json t = json::array();
        for (int i = 0; i < count; ++i)
            t.push_back({{"country", std::string(1, static_cast<char>('A' + i))}, {field, Numbered('V', i)}});
        return t;
    }
    static json Good() {
        json materials = json::array();
        for (int i = 0; i < kCountryValues; ++i)
            materials.push_back({{"country", std::string(1, static_cast<char>('A' + i))},
                                 {"name", Numbered('M', i)},
                                 {"color", {1, 0.5, 0}},
                                 {"mainTexture", Numbered('T', i)}});
        // In these braces a list of pairs that each begin with a string becomes a JSON object, and
        // other lists become arrays; hence the doubled braces round a single table.
        return {{"selected", "F"},
                {"images", {{"Badge", Table("picture")}}},
                {"materials", {{"Face", materials}}},
                {"textures", {{"Banner", Table("texture")}}}};
    }
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // opens it.
    void Write(const json& j) { std::ofstream(dir / LocalisationContent::kFile) << j.dump(); }
    fs::path dir;
};

TEST_F(LocalisationFile, AGoodFileGivesTheSettingAndEveryTable) {
    Write(Good());
    const auto content = LocalisationContent::Load(dir.string());
    // F is the sixth letter, hence id 5. Badge and Face are then read by position, Banner by
    // country.
    EXPECT_EQ(content->selected->GetCountryId(), 5);
    ASSERT_NE(content->Images("Badge"), nullptr);
    EXPECT_EQ(*content->Images("Badge")->GetComponent(5), "V5");
    const auto face = content->Materials("Face")->GetComponent(2);
    ASSERT_NE(face, nullptr);
    // The file gives three colour numbers; alpha comes out as 1.
    EXPECT_EQ((*face)->color, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ((*face)->mainTexture, "T2");
    EXPECT_EQ(*content->Textures("Banner")->FindComponent(Country::H), "V7");
    EXPECT_EQ(content->Images("Missing"), nullptr);
}

// Each case takes a fresh good document and breaks one thing in it; the error must then give both
// the path of the field and the problem.
TEST_F(LocalisationFile, ABadFileIsRefusedNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        std::string field;
        std::string problem;
    };
    // After the swap record 2 holds D while its place calls for C. The misspelt field is added
    // beside the correct one, so it is the unknown key that is refused, not a missing picture.
    const Case cases[] = {
        {"record out of its place",
         [](json& j) { std::swap(j["images"]["Badge"][2], j["images"]["Badge"][3]); },
         "images.Badge[2].country", "record 2 must be for country C, found D"},
        {"short table", [](json& j) { j["textures"]["Banner"] = Table("texture", 7); }, "textures.Banner",
         "exactly 8 records"},
        {"unknown country", [](json& j) { j["selected"] = "Z"; }, "selected", "country letter"},
        {"no setting", [](json& j) { j.erase("selected"); }, "selected: missing", "missing"},
        {"misspelt field", [](json& j) { j["images"]["Badge"][0]["pictur"] = "x"; }, "images.Badge[0].pictur",
         "unknown field"},
        {"colour out of range",
         [](json& j) {
             j["materials"]["Face"][4]["color"] = {2, 0, 0};
         },
         "materials.Face[4].color[0]", "from 0 to 1"},
        {"picture not text", [](json& j) { j["images"]["Badge"][1]["picture"] = 3; },
         "images.Badge[1].picture", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json j = Good();
        c.spoil(j);
        Write(j);
        try {
            LocalisationContent::Load(dir.string());
            // Reached only when Load returns normally. An exception of another type is not caught
            // here and fails the test through gtest.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(e.file.find("localisation.json"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
}

// Reads the content directory of the source tree, so a table renamed there has to be renamed here
// too.
TEST_F(LocalisationFile, TheShippedFileLoadsWithEveryTableTheScenesUse) {
    const auto content = LocalisationContent::Load((fs::path(TW_SOURCE_DIR) / "content").string());
    for (const char* name : {"StartBadge", "ArchFlag"}) EXPECT_NE(content->Images(name), nullptr) << name;
    EXPECT_NE(content->Materials("BillboardFace"), nullptr);
    EXPECT_NE(content->Textures("ArchBanner"), nullptr);
}

}  // namespace
