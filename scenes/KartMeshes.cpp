/*
 * Builds the meshes of the kart, its driver, wheels, shadow and map marker, and of the pickups,
 * smoke and painted walls, out of simple coloured solids. Most functions start from an empty
 * MeshData, append parts to it with Put, each under its own pose, and return it by value; the
 * plainest return a single solid. Throughout, y is up and +z is the way the kart faces. The
 * functions share only the constant colours and kSteeringWheel, so they can be called in any
 * order.
 */
#include "scenes/KartMeshes.h"

#include <cmath>

#include "engine/gfx/MeshBuilder.h"
#include "scenes/MeshKit.h"

using tw::MeshBuilder;
using tw::MeshData;

namespace {
glm::vec4 C(float r, float g, float b) {
    return {r, g, b, 1.0f};
}
glm::mat4 At(float x, float y, float z) {
    return MeshKit::Pose({x, y, z});
}
void Put(MeshData& out, const MeshData& part, const glm::mat4& pose) {
    MeshKit::Put(out, part, pose);
}
const glm::vec4 kDark = C(0.12f, 0.12f, 0.14f);
const glm::vec4 kMetal = C(0.6f, 0.62f, 0.66f);
}  // namespace

MeshData KartMeshes::Body(const glm::vec3& colour) {
    MeshData m;
    // Clamped so that an out-of-range colour can't spread into the trim and highlight made from
    // it. The highlight goes 35% of the way to white: a channel of 0.2 becomes 0.2 * 0.65 + 0.35 =
    // 0.48.
    const glm::vec4 paint(glm::clamp(colour, 0.0f, 1.0f), 1.0f);
    const glm::vec4 trim = MeshKit::Shade(paint, 0.55f);
    const glm::vec4 light = glm::vec4(glm::mix(glm::vec3(paint), glm::vec3(1.0f), 0.35f), 1.0f);
    // Chassis plate, side pods between the wheels, the nose and its cone.
    Put(m, MeshKit::Block({1.0f, 0.08f, 1.95f}, kDark), At(0, 0.1f, 0));
    // s mirrors the parts across x = 0. A pod's outer side is at 0.4 + 0.15 = 0.55 and the strip
    // reaches 0.56 + 0.03 = 0.59, so the strip stands out from the pod.
    for (float s : {-1.0f, 1.0f}) {
        Put(m, MeshKit::Block({0.3f, 0.24f, 0.8f}, paint), At(s * 0.4f, 0.12f, 0.02f));
        Put(m, MeshKit::Block({0.06f, 0.05f, 0.8f}, light), At(s * 0.56f, 0.3f, 0.02f));
    }
    Put(m, MeshKit::Block({0.86f, 0.2f, 0.6f}, paint),
        MeshKit::Pose({0, 0.16f, 0.72f}, 0, glm::vec3(1), -6.0f));
    // The number plate further down repeats this 16 degree tilt and the 0.3 height to sit on the
    // front of this block, so the two have to be changed together.
    Put(m, MeshKit::Block({0.62f, 0.16f, 0.4f}, light),
        MeshKit::Pose({0, 0.3f, 1.02f}, 0, glm::vec3(1), 16.0f));
    Put(m, MeshKit::Block({1.3f, 0.09f, 0.12f}, trim), At(0, 0.13f, 1.14f));
    // Seat, engine and exhaust, rear fairing, bumper and wing.
    Put(m, MeshKit::Block({0.48f, 0.5f, 0.28f}, kDark),
        MeshKit::Pose({0, 0.16f, -0.4f}, 0, glm::vec3(1), -10.0f));
    // The engine sits on the +x side and the exhaust on the -x side, which is why neither is in a
    // mirrored loop. The exhaust's -70 degrees tips its cylinder back towards -z and slightly up.
    Put(m, MeshKit::Block({0.34f, 0.26f, 0.32f}, kMetal), At(0.3f, 0.18f, -0.72f));
    Put(m, MeshBuilder::Cylinder(0.055f, 0.34f, 6, C(0.75f, 0.72f, 0.7f)),
        MeshKit::Pose({-0.28f, 0.26f, -0.78f}, 0, glm::vec3(1), -70.0f));
    Put(m, MeshKit::Block({0.95f, 0.22f, 0.16f}, paint), At(0, 0.14f, -0.98f));
    Put(m, MeshKit::Block({1.3f, 0.08f, 0.1f}, trim), At(0, 0.16f, -1.08f));
    // The struts start at 0.34 and are 0.3 high, which brings them to 0.64, the height at which
    // the wing is placed. Raising the wing means lengthening them.
    for (float s : {-1.0f, 1.0f})
        Put(m, MeshKit::Block({0.05f, 0.3f, 0.1f}, trim), At(s * 0.42f, 0.34f, -0.98f));
    Put(m, MeshKit::Block({1.05f, 0.06f, 0.26f}, light), At(0, 0.64f, -0.98f));
    Put(m, MeshKit::Block({0.06f, 0.16f, 0.3f}, paint), At(-0.52f, 0.6f, -0.98f));
    Put(m, MeshKit::Block({0.06f, 0.16f, 0.3f}, paint), At(0.52f, 0.6f, -0.98f));
    // Number plate on the nose.
    Put(m, MeshKit::Block({0.3f, 0.18f, 0.04f}, C(0.97f, 0.97f, 0.95f)),
        MeshKit::Pose({0, 0.3f, 1.21f}, 0, glm::vec3(1), 16.0f));
    return m;
}

MeshData KartMeshes::Driver(const glm::vec3& suit) {
    MeshData m;
    const glm::vec4 cloth(glm::clamp(suit, 0.0f, 1.0f), 1.0f);
    // Paler than the suit: a channel of 0.2 becomes 0.2 * 0.45 + 0.55 = 0.64.
    const glm::vec4 helmet(glm::mix(suit, glm::vec3(1.0f), 0.55f), 1.0f);
    Put(m, MeshKit::Block({0.42f, 0.45f, 0.26f}, cloth),
        MeshKit::Pose({0, 0.42f, -0.32f}, 0, glm::vec3(1), -12.0f));
    for (float s : {-1.0f, 1.0f}) {
        Put(m, MeshKit::Block({0.12f, 0.12f, 0.45f}, cloth),
            MeshKit::Pose({s * 0.2f, 0.72f, -0.05f}, 0, glm::vec3(1), 25.0f));
        Put(m, MeshKit::Block({0.14f, 0.12f, 0.55f}, MeshKit::Shade(cloth, 0.7f)),
            At(s * 0.13f, 0.3f, 0.25f));
    }
    // The steering wheel in the driver's hands, and its column.
    Put(m, MeshKit::Block({0.05f, 0.05f, 0.45f}, kDark),
        MeshKit::Pose({0, 0.32f, 0.38f}, 0, glm::vec3(1), -35.0f));
    // The wheel's place comes from kSteeringWheel while the column's is written out just above, so
    // moving the constant leaves the column and the arms behind.
    Put(m, MeshBuilder::Cylinder(0.14f, 0.04f, 8, kDark),
        MeshKit::Pose(kSteeringWheel, 0, glm::vec3(1), -60.0f));
    // The helmet is 0.42 across. The 0.44 band shows 0.01 beyond it on each side, and the visor's
    // front at z = -0.07 lies 0.02 ahead of the helmet's at -0.09.
    Put(m, MeshBuilder::Sphere(0.21f, 10, 7, helmet), At(0, 1.02f, -0.3f));
    Put(m, MeshKit::Block({0.44f, 0.06f, 0.44f}, cloth), At(0, 1.0f, -0.3f));
    Put(m, MeshKit::Block({0.3f, 0.1f, 0.08f}, C(0.08f, 0.1f, 0.16f)), At(0, 0.98f, -0.11f));
    return m;
}

// The wheel is centred on the origin with its axle along x, so turning it about x spins it in
// place. For a width of 0.2 the tyre runs from -0.1 to 0.1, the hub from -0.11 to 0.11 and the bar
// from -0.125 to 0.125; each has to reach past the last to be seen from both sides.
MeshData KartMeshes::Wheel(float radius, float width) {
    MeshData m;
    // The builder's cylinder stands along y; laid on its side its axis runs along x.
    const glm::mat4 side = MeshKit::Pose({-width * 0.5f, 0, 0}, 0, glm::vec3(1), 0, -90.0f);
    Put(m, MeshBuilder::Cylinder(radius, width, 10, kDark), side);
    const glm::mat4 hub = MeshKit::Pose({-width * 0.5f - 0.01f, 0, 0}, 0, glm::vec3(1), 0, -90.0f);
    Put(m, MeshBuilder::Cylinder(radius * 0.55f, width + 0.02f, 6, C(0.85f, 0.85f, 0.88f)), hub);
    // A bar across the hub, so the turning shows.
    Put(m, MeshBuilder::Box({width + 0.05f, radius * 1.1f, radius * 0.22f}, C(0.25f, 0.25f, 0.28f)),
        glm::mat4(1.0f));
    return m;
}

// The 0.065 lifts the disc off y = 0, where it would otherwise flicker against ground at the same
// height.
MeshData KartMeshes::Shadow() {
    return MeshKit::Disc({0.85f, 1.25f}, 14, 0.065f, C(0.0f, 0.0f, 0.0f));
}

// The player's marker is larger and has a fixed fill, so `colour` has no effect on it. The rim,
// fill and arrow lie at heights 0, 0.02 and 0.04, so that from above each covers the one before
// without fighting over depth.
MeshData KartMeshes::Marker(const glm::vec3& colour, bool player) {
    MeshData m;
    const float r = player ? 4.6f : 3.4f;
    const glm::vec4 fill = player ? C(1.0f, 0.85f, 0.1f) : glm::vec4(glm::clamp(colour, 0.0f, 1.0f), 1.0f);
    Put(m, MeshKit::Disc({r, r}, 16, 0.0f, C(0.05f, 0.05f, 0.08f)), glm::mat4(1.0f));
    Put(m, MeshKit::Disc({r * 0.78f, r * 0.78f}, 16, 0.02f, fill), glm::mat4(1.0f));
    // The nose of the arrow, pointing forward.
    MeshData nose;
    const glm::vec3 up(0, 1, 0);
    const float y = 0.04f;
    // The tip reaches 1.35 r, past the rim: 6.21 for the player's r of 4.6. The last point lies
    // ahead of the two back corners and notches the arrow's rear.
    MeshKit::Quad(nose, {-r * 0.45f, y, r * 0.1f}, {0, y, r * 1.35f}, {r * 0.45f, y, r * 0.1f},
                  {0, y, r * 0.3f}, up, C(0.97f, 0.97f, 0.97f));
    Put(m, nose, glm::mat4(1.0f));
    return m;
}

MeshData KartMeshes::TimePickup() {
    MeshData m;
    // Turns the cylinder's axis from y to z, starting at -0.12 so that its 0.24 depth is centred.
    // The pale dial reaches 0.14 and the hands 0.17 either way, so the clock reads from front and
    // back.
    const glm::mat4 face = MeshKit::Pose({0, 0, -0.12f}, 0, glm::vec3(1), 90.0f);
    Put(m, MeshBuilder::Cylinder(0.75f, 0.24f, 14, C(0.98f, 0.78f, 0.1f)), face);
    Put(m, MeshBuilder::Cylinder(0.58f, 0.28f, 14, C(0.98f, 0.98f, 0.95f)),
        MeshKit::Pose({0, 0, -0.14f}, 0, glm::vec3(1), 90.0f));
    Put(m, MeshBuilder::Box({0.08f, 0.45f, 0.34f}, kDark), At(0, 0.18f, 0));
    Put(m, MeshBuilder::Box({0.34f, 0.08f, 0.34f}, kDark), At(0.14f, 0, 0));
    Put(m, MeshKit::Block({0.24f, 0.22f, 0.24f}, C(0.98f, 0.78f, 0.1f)), At(0, 0.74f, 0));
    return m;
}

MeshData KartMeshes::FuelCan() {
    MeshData m;
    const glm::vec4 red = C(0.88f, 0.12f, 0.1f);
    // The body is centred on the origin, so its top is at 0.55. The spout starts at 0.5, inside
    // the body, so no gap shows where it leans out.
    Put(m, MeshBuilder::Box({0.5f, 1.1f, 0.85f}, red), glm::mat4(1.0f));
    Put(m, MeshBuilder::Box({0.52f, 0.12f, 0.6f}, C(0.95f, 0.8f, 0.15f)), At(0, 0.1f, 0));
    Put(m, MeshBuilder::Box({0.12f, 0.16f, 0.45f}, MeshKit::Shade(red, 0.7f)), At(0, 0.65f, -0.1f));
    Put(m, MeshBuilder::Cylinder(0.08f, 0.25f, 6, kMetal),
        MeshKit::Pose({0, 0.5f, 0.3f}, 0, glm::vec3(1), 30.0f));
    return m;
}

// With a radius of 1, the scale given to a puff is its radius.
MeshData KartMeshes::SmokePuff() {
    return MeshBuilder::Sphere(1.0f, 8, 5, C(0.92f, 0.92f, 0.95f));
}

// `variant` has to be zero or more, as % keeps the sign and a negative result would index before
// `paints`. Variant 4 with patch 3 takes paint 7 % 6 = 1.
MeshData KartMeshes::Graffiti(int variant) {
    MeshData m;
    Put(m, MeshKit::Block({7.0f, 3.2f, 0.5f}, C(0.78f, 0.76f, 0.72f)), glm::mat4(1.0f));
    static const glm::vec4 paints[] = {C(1.0f, 0.2f, 0.5f), C(0.1f, 0.8f, 1.0f), C(1.0f, 0.85f, 0.1f),
                                       C(0.4f, 1.0f, 0.3f), C(0.6f, 0.3f, 1.0f), C(1.0f, 0.45f, 0.1f)};
    for (int i = 0; i < 9; ++i) {
        // The last argument sets the draws for place, size and tilt apart. A Noise of 0.5
        // throughout gives x = 0, y = 1.6, s = 0.85 and no tilt.
        const float x = -3.0f + 6.0f * MeshKit::Noise(variant, i, 1);
        const float y = 0.4f + 2.4f * MeshKit::Noise(variant, i, 2);
        const float s = 0.4f + 0.9f * MeshKit::Noise(variant, i, 3);
        const glm::vec4 paint = paints[(variant + i) % 6];
        // The wall's faces are at 0.25 either way. A patch 0.03 thick centred at 0.26 sinks in by
        // 0.005 and stands out by 0.025, so it neither floats nor flickers.
        for (float face : {0.26f, -0.26f})
            Put(m, MeshBuilder::Box({s * 1.6f, s, 0.03f}, paint),
                MeshKit::Pose({x, y, face}, 0, glm::vec3(1), 0,
                              40.0f * (MeshKit::Noise(variant, i, 4) - 0.5f)));
    }
    return m;
}
