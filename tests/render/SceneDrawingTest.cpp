// The 3D side of the scene renderer: which way round the world is seen, what each camera draws,
// render-target cameras feeding OnGUI pictures, blending, and what is left out.
#include <memory>

#include "engine/gfx/MeshBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "scenes/MeshKit.h"
#include "tests/render/RenderFixture.h"

namespace {

using rt::Box;
using rt::Pixel;

std::shared_ptr<const tw::MeshData> Cube(glm::vec4 colour, float size = 2.0f) {
    return std::make_shared<const tw::MeshData>(tw::MeshBuilder::Box(glm::vec3(size), colour));
}

tw::MeshRenderer* Put(tw::Scene& s, const std::string& name, std::shared_ptr<const tw::MeshData> mesh,
                      glm::vec3 at) {
    tw::GameObject* o = s.CreateObject(name);
    o->transform.localPosition = at;
    auto* r = o->AddComponent<tw::MeshRenderer>();
    r->mesh = std::move(mesh);
    return r;
}

tw::Camera* Eye(tw::Scene& s, glm::vec3 at, glm::vec4 clear = {0, 0, 0, 1}) {
    tw::GameObject* o = s.CreateObject("Eye");
    o->transform.localPosition = at;
    auto* c = o->AddComponent<tw::Camera>();
    c->clearColor = clear;
    return c;
}

bool Reddish(Pixel p) {
    return p.r > 110 && p.g < 70 && p.b < 70;
}
bool Bluish(Pixel p) {
    return p.b > 110 && p.r < 70 && p.g < 70;
}
bool Greenish(Pixel p) {
    return p.g > 110 && p.r < 80 && p.b < 80;
}

// Lit evenly from all round, so every face shows its own colour.
class SceneDrawing : public rt::RenderTest {
  protected:
    void SetUp() override {
        rt::RenderTest::SetUp();
        LightEvenly();
    }
};

// The world is left-handed (x right when facing +z), as transforms and headings are: what lies at
// +x must show on the right, where WorldToScreenPoint says it is, or every turn is mirrored.
TEST_F(SceneDrawing, WorldIsSeenTheRightWayRound) {
    tw::Camera* eye = nullptr;
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        eye = Eye(scene, {0, 1, 0});
        Put(scene, "Right", Cube({1, 0, 0, 1}), {3, 1, 12});
        Put(scene, "Left", Cube({0, 0, 1, 1}), {-3, 1, 12});
    });
    const tw::FramePixels f = Draw(s);
    const int w = f.width, h = f.height;
    EXPECT_GT(rt::Count(f, {w / 2, 0, w / 2, h}, Reddish), 200);
    EXPECT_EQ(rt::Count(f, {0, 0, w / 2, h}, Reddish), 0);
    EXPECT_GT(rt::Count(f, {0, 0, w / 2, h}, Bluish), 200);
    const glm::vec3 p = eye->WorldToScreenPoint({3, 1, 12}, static_cast<float>(w), static_cast<float>(h));
    EXPECT_NEAR(p.z, 12.0f, 1e-3f);
    EXPECT_TRUE(Reddish(rt::At(f, static_cast<int>(p.x), static_cast<int>(p.y)))) << p.x << "," << p.y;
    // Turned to face +x, the red box is straight ahead.
    eye->transform().localRotation = tw::Transform::YawRotation(90.0f);
    eye->transform().localPosition = {-1.5f, 1, 12};
    const tw::FramePixels turned = Draw(s);
    EXPECT_TRUE(Reddish(rt::At(turned, w / 2, h / 2)));
}

// Faces are kept by which way they face: a card turned towards the camera is seen, one turned away
// is not, even when nothing stands in front of it.
TEST_F(SceneDrawing, OnlyFacesTurnedTowardsTheCameraAreDrawn) {
    auto card = [](float z, float facing, glm::vec4 colour) {
        auto m = std::make_shared<tw::MeshData>();
        MeshKit::Quad(*m, {-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}, {0, 0, facing}, colour);
        return std::shared_ptr<const tw::MeshData>(m);
    };
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        Eye(scene, {0, 0, 0});
        Put(scene, "TowardsUs", card(10, -1, {1, 0, 0, 1}), {0, 0, 0});
        Put(scene, "AwayBehind", card(12, 1, {0, 0, 1, 1}), {0, 0, 0});
        Put(scene, "AwayAlone", card(10, 1, {0, 0, 1, 1}), {6, 0, 0});
    });
    const tw::FramePixels f = Draw(s);
    EXPECT_TRUE(Reddish(rt::At(f, f.width / 2, f.height / 2)));
    EXPECT_EQ(rt::Count(f, {0, 0, f.width, f.height}, Bluish), 0);
}

TEST_F(SceneDrawing, CamerasDrawTheirLayersAndLeaveOutWhatTheyCannotSee) {
    tw::Camera* eye = nullptr;
    tw::MeshRenderer* marked = nullptr;
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        eye = Eye(scene, {0, 1, 0});
        marked = Put(scene, "OnLayer3", Cube({0, 1, 0, 1}), {0, 1, 10});
        marked->layer = 3;
        Put(scene, "Behind", Cube({1, 0, 0, 1}), {0, 1, -10});
    });
    eye->cullingMask = ~(1u << 3);
    tw::FramePixels f = Draw(s);
    EXPECT_EQ(rt::Count(f, {0, 0, f.width, f.height}, Greenish), 0);
    EXPECT_EQ(renderer->LastFrame().drawCalls, 0);
    EXPECT_EQ(renderer->LastFrame().culled, 1) << "the box behind the camera is not sent to GL";
    eye->cullingMask = 1u << 3;
    f = Draw(s);
    EXPECT_TRUE(Greenish(rt::At(f, f.width / 2, f.height / 2)));
    EXPECT_EQ(renderer->LastFrame().drawCalls, 1);
    // A renderer that is off, or an object switched off, draws nothing.
    marked->SetEnabled(false);
    f = Draw(s);
    EXPECT_EQ(rt::Count(f, {0, 0, f.width, f.height}, Greenish), 0);
}

TEST_F(SceneDrawing, MapCameraFeedsItsPictureIntoTheGuiRectangle) {
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        // The main view looks away from everything.
        Eye(scene, {0, 1, -50}, {0, 0, 0, 1})->transform().localRotation = tw::Transform::YawRotation(180.0f);
        tw::GameObject* map = scene.CreateObject("MapEye");
        map->transform.localPosition = {0, 60, 0};
        map->transform.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
        auto* c = map->AddComponent<tw::Camera>();
        c->orthographic = true;
        c->orthographicSize = 20.0f;
        c->targetTexture = "Map";
        c->clearColor = {0, 0, 1, 1};
        // A green disc of ground under the map camera only; off to the side of the main view.
        Put(scene, "Ground",
            std::make_shared<const tw::MeshData>(tw::MeshBuilder::Box({10, 0.2f, 10}, {0, 1, 0, 1})),
            {0, 0, 0});
    });
    tw::Gui::BeginFrame();
    tw::Gui::DrawTexture({200, 20, 100, 100}, "Map");
    const tw::FramePixels f = Draw(s);
    EXPECT_TRUE(Greenish(rt::At(f, 250, 70))) << "the middle of the map shows the ground below it";
    EXPECT_TRUE(Bluish(rt::At(f, 205, 25))) << "its edge shows the map camera's clear colour";
    EXPECT_TRUE(rt::Near(rt::At(f, 100, 150), {0, 0, 0}, 10))
        << "outside the rectangle the main view is untouched";
    EXPECT_EQ(renderer->LastFrame().cameras, 2);
    tw::Gui::BeginFrame();
}

// In the dark, a lit mesh is black and an unlit one keeps its colour; the unlit pass does not wipe
// what the lit one drew, and depth still holds between them.
TEST_F(SceneDrawing, UnlitMeshesKeepTheirColourInTheDark) {
    tw::Lighting& light = tw::RenderSettings::lighting();
    light.ambientColor = glm::vec3(0.0f);
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        Eye(scene, {0, 1, 0}, {0.2f, 0.2f, 0.2f, 1.0f});
        Put(scene, "Lit", Cube({1, 1, 1, 1}, 4.0f), {-3, 1, 12});
        Put(scene, "Glowing", Cube({0, 1, 0, 1}), {3, 1, 12})->unlit = true;
        Put(scene, "HiddenGlow", Cube({0, 1, 0, 1}), {-3, 1, 20})->unlit = true;
    });
    const tw::FramePixels f = Draw(s);
    const glm::vec3 lit =
        s.FindObjectOfType<tw::Camera>()->WorldToScreenPoint({-3, 1, 10}, f.width, f.height);
    const glm::vec3 glow =
        s.FindObjectOfType<tw::Camera>()->WorldToScreenPoint({3, 1, 11}, f.width, f.height);
    EXPECT_TRUE(rt::Near(rt::At(f, static_cast<int>(lit.x), static_cast<int>(lit.y)), {0, 0, 0}, 8))
        << "the lit box is dark and hides the glowing one behind it";
    EXPECT_TRUE(Greenish(rt::At(f, static_cast<int>(glow.x), static_cast<int>(glow.y))));
    EXPECT_TRUE(rt::Near(rt::At(f, 2, 2), {51, 51, 51}, 3)) << "the clear colour survives the second pass";
}

// Opaque meshes are drawn nearest first, so a wall behind a box comes after it: only the depth
// test keeps the box in front. The window has no depth buffer of its own (the game opens it
// without one), so this holds at every render scale only if the world is drawn offscreen.
TEST_F(SceneDrawing, NearerMeshesHideFartherOnesAtEveryScale) {
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        Eye(scene, {0, 1, 0});
        Put(scene, "Box", Cube({1, 0, 0, 1}, 3.0f), {0, 1, 8});
        Put(scene, "Wall", Cube({0, 0, 1, 1}, 12.0f), {0, 1, 20});
    });
    for (const float scale : {1.0f, 0.5f}) {
        renderer->Scale().SetFixed(scale);
        const tw::FramePixels f = Draw(s);
        EXPECT_TRUE(Reddish(rt::At(f, f.width / 2, f.height / 2))) << "the box in front, at scale " << scale;
        EXPECT_TRUE(Bluish(rt::At(f, f.width / 2, f.height / 6))) << "the wall around it, at scale " << scale;
    }
}

TEST_F(SceneDrawing, SeeThroughMeshesBlendOverWhatIsBehindThem) {
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        Eye(scene, {0, 1, 0});
        // Created first, so drawing in creation order would hide the wall behind it.
        Put(scene, "Glass", Cube({1, 1, 1, 1}, 3.0f), {0, 1, 6})->tint = {1, 1, 1, 0.5f};
        Put(scene, "Wall", Cube({1, 0, 0, 1}, 8.0f), {0, 1, 20});
    });
    const tw::FramePixels f = Draw(s);
    const Pixel mid = rt::At(f, f.width / 2, f.height / 2);
    EXPECT_GT(mid.r, 150);
    EXPECT_GT(mid.g, 50) << "white glass lightens the red wall";
    EXPECT_LT(mid.g, 200) << "but does not hide it";
}

// A mesh that goes away frees its upload; a new mesh of another colour in its place is drawn as itself.
TEST_F(SceneDrawing, ReplacedMeshesAreDrawnAsTheNewOne) {
    tw::MeshRenderer* r = nullptr;
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        Eye(scene, {0, 1, 0});
        r = Put(scene, "Box", Cube({1, 0, 0, 1}), {0, 1, 8});
    });
    EXPECT_TRUE(Reddish(rt::At(Draw(s), 160, 90)));
    for (int i = 0; i < 3; ++i) {
        r->mesh.reset();
        r->mesh = Cube({0, 0, 1, 1});
        EXPECT_TRUE(Bluish(rt::At(Draw(s), 160, 90)));
        r->mesh.reset();
        r->mesh = Cube({1, 0, 0, 1});
        EXPECT_TRUE(Reddish(rt::At(Draw(s), 160, 90)));
    }
}

}  // namespace
