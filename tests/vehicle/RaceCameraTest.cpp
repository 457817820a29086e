#include "vehicle/RaceCamera.h"

#include <gtest/gtest.h>

#include "engine/Device.h"
#include "engine/render/Camera.h"
#include "tests/vehicle/VehicleTestWorld.h"
#include "vehicle/KartRescue.h"

namespace tw::testing {
namespace {

class RaceCameraTest : public VehicleWorld {
  protected:
    RaceCamera* rig = nullptr;
    Camera* cam = nullptr;
    CarController* car = nullptr;
    GameObject* other = nullptr;

    void BuildRig() {
        Build([&](Scene& s) {
            car = AddKart(s, {0, 0, 0}, 90.0f);
            other = s.CreateObject("FinishPoint");
            other->transform.SetPosition({50.0f, 0.0f, 50.0f});
            GameObject* c = s.CreateObject("Main Camera");
            cam = c->AddComponent<Camera>();
            rig = c->AddComponent<RaceCamera>();
            rig->SetTarget(&car->gameObject());
        });
    }
    glm::vec3 Eye() const { return rig->transform().position(); }
    // Where the camera looks, as a unit vector.
    glm::vec3 Look() const { return rig->transform().forward(); }
    static glm::vec3 Dir(glm::vec3 from, glm::vec3 to) { return glm::normalize(to - from); }
};

TEST_F(RaceCameraTest, ChaseSitsBehindAndAboveLooksDownTheRoadAndSnapsOnTargetChange) {
    BuildRig();
    Run(1.0f / 60.0f);
    // The kart faces +x: the camera is distance behind it (towards -x) at its height.
    EXPECT_NEAR(Eye().x, -rig->distance, 1e-3f);
    EXPECT_NEAR(Eye().y, rig->height, 1e-3f);
    EXPECT_NEAR(Eye().z, 0.0f, 1e-3f);
    // Looking ahead along the kart, a little down, with the kart well inside the picture.
    EXPECT_GT(Look().x, 0.95f);
    EXPECT_LT(Look().y, 0.0f);
    EXPECT_GT(glm::dot(Look(), Dir(Eye(), car->transform().position())), std::cos(glm::radians(15.0f)));

    // The near view, measured from a point in the cockpit: a cut puts the eye its height above and
    // its distance behind that point (turned with the kart) on the next frame, looking down the
    // road, not into the seat.
    rig->height = 0.45f;
    rig->distance = 0.28f;
    rig->mount = {0.0f, 0.5f, 0.2f};
    rig->Cut();
    Run(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(Eye(), glm::vec3(0.2f - 0.28f, 0.95f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(Look().y, 0.0f, 0.05f);
    rig->height = 1.4f;
    rig->distance = 4.9f;
    rig->mount = glm::vec3(0.0f);
    rig->Cut();
    Run(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(Eye(), glm::vec3(-4.9f, 1.4f, 0.0f)), 0.0f, 1e-3f);

    // The kart turns: the camera swings round after it, not at once.
    car->transform().SetYawDegrees(180.0f);
    Run(1.0f / 60.0f);
    EXPECT_GT(Eye().z, 0.0f);
    EXPECT_LT(Eye().z, 1.0f);
    EXPECT_NEAR(glm::distance(Eye(), glm::vec3(0.0f, rig->height, 0.0f)), rig->distance, 1e-3f);
    Run(4.0f);
    EXPECT_NEAR(Eye().z, rig->distance, 0.05f);

    // A new target: no swing across the map, the camera is behind it on the next frame.
    other->transform.SetYawDegrees(0.0f);
    rig->SetTarget(other);
    Run(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(Eye(), glm::vec3(50.0f, rig->height, 50.0f - rig->distance)), 0.0f, 1e-3f);
}

TEST_F(RaceCameraTest, FieldOfViewWidensWithSpeedFromTheMinimum) {
    BuildRig();
    Run(0.5f);
    EXPECT_NEAR(cam->fieldOfView, rig->minimumFov, 0.01f);
    car->throttleInput = 1.0f;
    Run(8.0f);
    EXPECT_GT(cam->fieldOfView, rig->minimumFov + 5.0f);
    EXPECT_LE(cam->fieldOfView, rig->minimumFov + rig->maximumFovGain + 1e-3f);

    // The near view's settings as the race sets them.
    rig->minimumFov = 70.0f;
    Run(4.0f);
    EXPECT_GT(cam->fieldOfView, 70.0f);
}

// The field of view is the picture's height on a wide screen. On an upright one the same angle
// spans the width instead, and the view tilts up so that the picture's lower edge (how much of the
// kart shows) stays where the wide screen has it.
TEST_F(RaceCameraTest, AnUprightScreenKeepsTheAngleAcrossAndTheLowerEdgeOfAWideOne) {
    struct Screen {
        int w, h;
    };
    BuildRig();
    float wideLowerEdge = 0.0f;
    for (Screen screen : {Screen{1280, 720}, Screen{720, 1280}, Screen{1080, 2400}}) {
        Device::SetScreenSize(screen.w, screen.h);
        rig->Cut();
        Run(1.0f / 60.0f);
        const float halfHeight = glm::radians(cam->fieldOfView) * 0.5f;
        const float halfWidth = std::atan(std::tan(halfHeight) * screen.w / screen.h);
        const float across = glm::degrees(2.0f * std::min(halfWidth, halfHeight));
        EXPECT_NEAR(across, rig->minimumFov, 0.1f)
            << screen.w << "x" << screen.h << ": the narrower side's angle";
        const float lowerEdge = glm::degrees(std::asin(Look().y) - halfHeight);
        if (screen.w > screen.h) wideLowerEdge = lowerEdge;
        EXPECT_NEAR(lowerEdge, wideLowerEdge, 0.1f) << screen.w << "x" << screen.h;
    }
}

// The karts move in fixed physics steps, of which a frame may hold none, one or two, but they are
// drawn between their last two steps, so they move on every frame. The camera follows the kart as
// drawn and eases by the frame's time: in a steady turn the kart keeps its place in the picture
// from frame to frame instead of jumping on the frames with no step or two.
TEST_F(RaceCameraTest, ATurningKartAndTheCameraMoveTogetherOnEveryFrame) {
    BuildRig();
    car->throttleInput = 1.0f;
    Run(2.0f);
    car->steerInput = 1.0f;
    Run(3.0f);
    // The kart as drawn, seen from the camera: where it sits and which way it faces (degrees).
    auto inPicture = [&] {
        const glm::vec3 at = rig->transform().InverseTransformPoint(car->transform().drawnPosition());
        const glm::vec3 f = car->transform().drawnRotation() * glm::vec3(0, 0, 1);
        const float yaw =
            std::remainder(glm::degrees(std::atan2(f.x, f.z)) - rig->transform().yawDegrees(), 360.0f);
        return glm::vec4(at, yaw);
    };
    glm::vec4 before = inPicture(), change(0.0f);
    glm::vec3 drawnBefore = car->transform().drawnPosition();
    float jolt = 0.0f;  // the most the kart's motion in the picture changed from one frame to the next
    for (int frame = 0; frame < 120; ++frame) {
        Run(1.0f / 60.0f);
        const glm::vec3 drawn = car->transform().drawnPosition();
        EXPECT_GT(glm::distance(drawn, drawnBefore), 0.05f) << "frame " << frame << ": the kart stood still";
        const glm::vec4 now = inPicture();
        if (frame > 0) jolt = std::max(jolt, glm::length((now - before) - change));
        change = now - before;
        before = now;
        drawnBefore = drawn;
    }
    // Following the simulated pose instead jolts it by a quarter of a degree, easing by the time
    // stepped instead of the frame's by two degrees; the turn's own wobble is a hundredth.
    EXPECT_LT(jolt, 0.05f) << "the kart jumped in the picture";
}

// A rescue puts the kart down under a full cover, often facing another way: the camera cuts
// behind it there instead of swinging round after the cover has lifted.
TEST_F(RaceCameraTest, AKartPutBackByARescueIsFollowedWithACut) {
    KartRescue* rescue = nullptr;
    BuildRig();
    rescue = car->gameObject().AddComponent<KartRescue>();
    rescue->placeBack = [](KartRescue::Pose* pose) {
        *pose = {{5.0f, 0.0f, 3.0f}, 180.0f};
        return true;
    };
    car->canControl = true;
    Run(1.0f);
    rescue->Request();
    ASSERT_TRUE(RunUntil(2.0f, [&] { return rescue->rescues() == 1; }));
    Run(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(Eye(), glm::vec3(5.0f, rig->height, 3.0f + rig->distance)), 0.0f, 1e-3f)
        << "behind the kart on its new heading";
}

TEST_F(RaceCameraTest, TopLooksStraightDownAndCinematicCirclesLow) {
    BuildRig();
    rig->SetViewMode(RaceCamera::ViewMode::Top);
    Run(1.0f / 60.0f);
    EXPECT_NEAR(Eye().x, 0.0f, 1e-3f);
    EXPECT_GT(Eye().y, 20.0f);
    EXPECT_LT(Look().y, -0.999f);

    rig->SetViewMode(RaceCamera::ViewMode::Cinematic);
    Run(1.0f / 60.0f);
    const glm::vec3 first = Eye();
    Run(2.0f);
    const glm::vec3 later = Eye();
    const glm::vec3 kart = car->transform().position();
    EXPECT_LT(later.y, 3.0f);
    EXPECT_NEAR(glm::length(glm::vec2(later.x - kart.x, later.z - kart.z)), rig->cinematicRadius, 1e-2f);
    EXPECT_GT(glm::distance(first, later), 1.0f) << "it moves round";
    EXPECT_GT(glm::dot(Look(), Dir(later, kart)), 0.99f);
}

}  // namespace
}  // namespace tw::testing
