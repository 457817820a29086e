/*
 * Builds the objects beside a track out of simple coloured solids and merges them into one mesh.
 * Batch walks the track's scenery list and asks Make for each item; Make finds the maker for the
 * item's kind in a table and passes it the palette and a variant number. A maker works around its
 * own origin with the ground at y = 0, and in most of them the variant changes sizes or colours
 * through noise. Placing, turning and scaling in the world is left to Batch, so makers know
 * nothing of the track's layout.
 */
#include "scenes/SceneryMeshes.h"

#include <cmath>
#include <functional>
#include <map>

#include "engine/gfx/MeshBuilder.h"
#include "scenes/MeshKit.h"
#include "scenes/TrackMeshes.h"

using tw::MeshBuilder;
using tw::MeshData;

namespace {

glm::vec4 C(float r, float g, float b) {
    return {r, g, b, 1.0f};
}
// The salt separates the traits of one object: a maker that reads salt 1 for height and salt 2 for
// colour can vary the two independently. Reusing a salt within a maker ties those traits together.
float V(int variant, int salt) {
    return MeshKit::Noise(variant, salt, 3);
}
void Put(MeshData& out, const MeshData& part, const glm::mat4& pose) {
    MeshKit::Put(out, part, pose);
}
glm::mat4 At(float x, float y, float z, float yaw = 0.0f) {
    return MeshKit::Pose({x, y, z}, yaw);
}

const glm::vec4 kTrunk = C(0.45f, 0.3f, 0.17f);

// The matrix `at` is carried up the trunk and ends at its top, so the fronds and the crown ball
// follow whatever bend the trunk has.
MeshData Palm(const TrackPalette&, int v) {
    MeshData m;
    const float lean = 6.0f + 10.0f * V(v, 1);
    const float h = 6.5f + 2.0f * V(v, 2);
    // The trunk bends as it climbs: three pieces, each leaning a little more.
    glm::mat4 at(1.0f);
    // Each piece is 0.05 longer than its share of the height, which covers the joint where the
    // next one tilts away.
    for (int i = 0; i < 3; ++i) {
        Put(m,
            MeshBuilder::Cylinder(0.24f - i * 0.03f, h / 3.0f + 0.05f, 5,
                                  MeshKit::Shade(kTrunk, 1.0f + i * 0.08f)),
            at);
        // Multiplying on the right works in the frame of the piece just placed, so the tilts add
        // up. With a lean of 11 degrees the pieces stand at 0, 5.5 and 11, and the crown at 16.5.
        at = at * MeshKit::Pose({0, h / 3.0f, 0}, 0, glm::vec3(1), lean * 0.5f);
    }
    const glm::vec4 frond = C(0.18f, 0.55f + 0.1f * V(v, 3), 0.2f);
    // Seven fronds a seventh of a turn apart, about 51 degrees. The variant's offset is the same
    // for all of them, so it turns the whole crown and keeps the spacing even. The last pose
    // pushes a frond out by 1.35, just under half its 2.8 length, so its inner end still meets the
    // trunk.
    for (int k = 0; k < 7; ++k) {
        const float yaw = k * 360.0f / 7.0f + 20.0f * V(v, 4);
        Put(m,
            MeshKit::Block({0.5f, 0.06f, 2.8f}, MeshKit::Shade(frond, 0.85f + 0.3f * MeshKit::Noise(v, k))),
            at * MeshKit::Pose({0, 0, 0}, yaw, glm::vec3(1), 22.0f) * MeshKit::Pose({0, 0, 1.35f}));
    }
    Put(m, MeshBuilder::Sphere(0.35f, 5, 3, C(0.4f, 0.3f, 0.12f)), at);
    return m;
}

// Heights are added up by hand: the base ends at 1.2, the second step at 1.2 + 1.6 = 2.8 and the
// shrine at 2.8 + 4.0 = 6.8, where the tower starts. Changing one height means moving everything
// above it.
MeshData Temple(const TrackPalette& p, int v) {
    MeshData m;
    const glm::vec4 stone = TrackMeshes::Vivid(glm::mix(glm::vec3(0.86f, 0.6f, 0.38f), p.ground, 0.2f));
    const glm::vec4 red = TrackMeshes::Vivid(p.accent, 1.1f);
    Put(m, MeshKit::Block({12.5f, 1.2f, 12.5f}, MeshKit::Shade(stone, 0.9f)), glm::mat4(1.0f));
    Put(m, MeshKit::Block({10.5f, 1.6f, 10.5f}, stone), At(0, 1.2f, 0));
    Put(m, MeshKit::Block({7.0f, 4.0f, 7.0f}, MeshKit::Shade(stone, 1.08f)), At(0, 2.8f, 0));
    for (float x : {-4.4f, 4.4f})
        for (float z : {-4.4f, 4.4f}) {
            Put(m, MeshBuilder::Cylinder(0.35f, 3.5f, 6, MeshKit::Shade(stone, 1.15f)), At(x, 2.8f, z));
            Put(m, MeshKit::Pyramid(1.6f, 2.0f, stone), At(x, 6.3f, z));
        }
    // The tall curved tower over the shrine, in steps.
    for (int i = 0; i < 4; ++i) {
        // Widths go 6.0, 4.8, 3.6, 2.4 and each step is 2.2 high, so the tower ends at 6.8 + 4 *
        // 2.2 = 15.6, the height of the pyramid that caps it.
        const float w = 6.0f - i * 1.2f;
        Put(m, MeshKit::Block({w, 2.2f, w}, MeshKit::Shade(stone, 1.0f + 0.05f * i)),
            At(0, 6.8f + i * 2.2f, 0));
    }
    Put(m, MeshKit::Pyramid(1.6f, 2.8f, stone), At(0, 15.6f, 0));
    Put(m, MeshBuilder::Sphere(0.7f, 6, 4, C(0.95f, 0.75f, 0.2f)), At(0, 18.6f, 0));
    // A pennant on top in the track's colour.
    Put(m, MeshKit::Block({0.08f, 2.0f, 0.08f}, C(0.3f, 0.25f, 0.2f)), At(0, 19.0f, 0));
    Put(m, MeshKit::Block({0.05f, 0.8f, 1.4f}, red), At(0, 20.2f, 0.7f, V(v, 1) * 40.0f));
    return m;
}

MeshData TukTukStall(const TrackPalette& p, int v) {
    MeshData m;
    const glm::vec4 wood = C(0.55f, 0.38f, 0.22f);
    const glm::vec4 cloth = TrackMeshes::Vivid(p.accent, 1.2f);
    Put(m, MeshKit::Block({3.0f, 1.0f, 1.4f}, wood), At(-0.8f, 0, 0));
    for (float x : {-2.2f, 0.6f})
        for (float z : {-0.8f, 0.8f}) Put(m, MeshKit::Block({0.1f, 2.4f, 0.1f}, wood), At(x, 0, z));
    // Awning strips are 0.75 wide and 0.75 apart, so they join without gaps while the colours
    // alternate.
    for (int i = 0; i < 4; ++i)
        Put(m, MeshKit::Block({0.75f, 0.12f, 2.2f}, i % 2 ? C(0.96f, 0.96f, 0.9f) : cloth),
            MeshKit::Pose({-2.0f + i * 0.75f + 0.35f, 2.45f, 0}, 0, glm::vec3(1), 0, 0));
    // Fruit on the counter.
    for (int i = 0; i < 4; ++i)
        Put(m, MeshBuilder::Sphere(0.2f, 5, 3, i % 2 ? C(1.0f, 0.6f, 0.1f) : C(0.5f, 0.8f, 0.2f)),
            At(-1.9f + i * 0.7f, 1.15f, 0));
    // The three-wheeler parked beside it.
    const glm::vec4 body = V(v, 2) > 0.5f ? C(0.1f, 0.55f, 0.25f) : C(0.95f, 0.8f, 0.1f);
    // Every part of the vehicle is placed relative to this matrix, so one yaw turns it as a whole.
    // Its body ends at 0.3 + 1.0 = 1.3, where the posts begin, and they carry the roof at 1.8.
    const glm::mat4 cab = At(2.2f, 0, 0.2f, 90.0f * V(v, 3));
    Put(m, MeshKit::Block({1.2f, 1.0f, 2.0f}, body), cab * At(0, 0.3f, 0));
    Put(m, MeshKit::Block({1.25f, 0.1f, 1.8f}, C(0.1f, 0.1f, 0.1f)), cab * At(0, 1.8f, -0.1f));
    for (float x : {-0.55f, 0.55f})
        Put(m, MeshKit::Block({0.06f, 0.5f, 0.06f}, C(0.15f, 0.15f, 0.15f)), cab * At(x, 1.3f, -0.8f));
    for (const glm::vec3& w : {glm::vec3(0, 0, 0.95f), glm::vec3(-0.6f, 0, -0.6f), glm::vec3(0.6f, 0, -0.6f)})
        Put(m, MeshBuilder::Cylinder(0.3f, 0.2f, 6, C(0.08f, 0.08f, 0.08f)),
            cab * MeshKit::Pose(w + glm::vec3(0, 0.3f, 0), 0, glm::vec3(1), 0, 90.0f));
    return m;
}

MeshData Pagoda(const TrackPalette& p, int v) {
    MeshData m;
    const glm::vec4 white = C(0.95f, 0.93f, 0.88f);
    const glm::vec4 roof = V(v, 1) > 0.4f ? C(0.78f, 0.16f, 0.12f) : C(0.15f, 0.45f, 0.3f);
    const glm::vec4 gold = TrackMeshes::Vivid(glm::mix(glm::vec3(0.95f, 0.72f, 0.15f), p.accent, 0.2f));
    Put(m, MeshKit::Block({11.0f, 1.0f, 8.0f}, MeshKit::Shade(white, 0.9f)), glm::mat4(1.0f));
    Put(m, MeshKit::Block({8.0f, 3.2f, 5.5f}, white), At(0, 1.0f, 0));
    // Three stacked gables, the upper ones narrower, as a temple hall's roof.
    for (int i = 0; i < 3; ++i)
        Put(m,
            MeshKit::Gable({9.5f - i * 1.8f, 2.6f, 7.0f - i * 1.2f}, MeshKit::Shade(roof, 1.0f + 0.08f * i)),
            At(0, 4.2f + i * 1.2f, 0, 90.0f));
    // The top gable spans 6.6 to 9.2, so the finial starts inside it and no gap shows at the
    // ridge.
    Put(m, MeshKit::Block({0.3f, 2.0f, 0.3f}, gold), At(0, 8.6f, 0));
    // The gold stupa behind the hall.
    const glm::mat4 stupa = At(0, 0, -4.5f);
    Put(m, MeshKit::Block({3.6f, 1.4f, 3.6f}, white), stupa);
    // The ball reaches down to 1.0, below the top of the 1.4 high plinth, and the cone starts
    // inside the ball; the overlaps hide the seams.
    Put(m, MeshBuilder::Sphere(1.8f, 8, 5, gold), stupa * At(0, 2.8f, 0));
    Put(m, MeshBuilder::Cone(1.1f, 6.5f, 8, gold), stupa * At(0, 4.0f, 0));
    return m;
}

MeshData StiltHouse(const TrackPalette&, int v) {
    MeshData m;
    const glm::vec4 wood = C(0.5f, 0.33f, 0.18f);
    const glm::vec4 thatch = V(v, 1) > 0.5f ? C(0.72f, 0.56f, 0.3f) : C(0.6f, 0.25f, 0.15f);
    for (float x : {-2.6f, 0.0f, 2.6f})
        for (float z : {-1.9f, 1.9f})
            Put(m, MeshKit::Block({0.25f, 2.2f, 0.25f}, MeshKit::Shade(wood, 0.8f)), At(x, 0, z));
    Put(m, MeshKit::Block({6.4f, 0.3f, 4.6f}, wood), At(0, 2.2f, 0));
    Put(m, MeshKit::Block({5.4f, 2.2f, 3.8f}, MeshKit::Shade(wood, 1.2f)), At(0, 2.5f, 0));
    Put(m, MeshKit::Gable({6.6f, 2.4f, 5.4f}, thatch), At(0, 4.7f, 0, 90.0f));
    // The wall's front is at z = 1.9. The door is centred at 1.92 and 0.1 thick, so it stands 0.07
    // proud of the wall and their faces do not flicker against each other.
    Put(m, MeshKit::Block({1.0f, 1.2f, 0.1f}, C(0.2f, 0.14f, 0.1f)), At(0, 2.6f, 1.92f));
    return m;
}

MeshData Dune(const TrackPalette& p, int v) {
    MeshData m;
    const glm::vec4 sand = TrackMeshes::Vivid(glm::mix(p.ground, glm::vec3(0.96f, 0.84f, 0.6f), 0.4f));
    Put(m, MeshBuilder::Sphere(1.0f, 10, 5, sand),
        MeshKit::Pose({0, -0.5f, 0}, 0, {16.0f, 4.5f + 2.0f * V(v, 1), 10.0f}));
    Put(m, MeshBuilder::Sphere(1.0f, 8, 4, MeshKit::Shade(sand, 1.06f)),
        MeshKit::Pose({6.0f, -0.4f, 3.0f}, 30.0f, {8.0f, 3.0f, 6.0f}));
    return m;
}

MeshData Tower(const TrackPalette& p, int v) {
    MeshData m;
    const glm::vec4 glass = TrackMeshes::Vivid(glm::mix(glm::vec3(0.5f, 0.68f, 0.85f), p.sky, 0.3f));
    const glm::vec4 steel = C(0.82f, 0.84f, 0.88f);
    // This is a base for the segment lengths, not the finished height. The four take 0.45, 0.37,
    // 0.29 and 0.21 of it, 1.32 in all: with 45 the glass adds up to 59.4, and with the podium and
    // four 0.6 ledges the mast starts at 65.8.
    const float h = 45.0f + 30.0f * V(v, 1);
    Put(m, MeshKit::Block({14.0f, 4.0f, 14.0f}, C(0.9f, 0.86f, 0.78f)), glm::mat4(1.0f));
    const float widths[] = {8.0f, 6.2f, 4.2f, 2.4f};
    float y = 4.0f;
    for (int i = 0; i < 4; ++i) {
        const float seg = h * (0.45f - i * 0.08f);
        Put(m, MeshKit::Block({widths[i], seg, widths[i]}, MeshKit::Shade(glass, 1.0f - 0.06f * i)),
            At(0, y, 0));
        Put(m, MeshKit::Block({widths[i] + 0.4f, 0.6f, widths[i] + 0.4f}, steel), At(0, y + seg, 0));
        y += seg + 0.6f;
    }
    Put(m, MeshBuilder::Cylinder(0.25f, 14.0f, 5, steel), At(0, y, 0));
    return m;
}

// Uses neither the palette nor the variant, so all gates have the same shape and colours.
MeshData PagodaGate(const TrackPalette&, int) {
    MeshData m;
    const glm::vec4 red = C(0.72f, 0.14f, 0.12f);
    const glm::vec4 tile = C(0.18f, 0.42f, 0.4f);
    const glm::vec4 stone = C(0.7f, 0.7f, 0.68f);
    for (float x : {-4.0f, 4.0f}) {
        Put(m, MeshKit::Block({1.4f, 0.8f, 1.4f}, stone), At(x, 0, 0));
        Put(m, MeshBuilder::Cylinder(0.4f, 5.2f, 7, red), At(x, 0.8f, 0));
    }
    Put(m, MeshKit::Block({9.6f, 0.7f, 0.8f}, red), At(0, 4.9f, 0));
    Put(m, MeshKit::Block({8.4f, 0.5f, 0.6f}, C(0.2f, 0.55f, 0.45f)), At(0, 4.3f, 0));
    // The gable's long side is its z, so the quarter turn lays it along the beam, on whose top at
    // 4.9 + 0.7 = 5.6 it rests.
    Put(m, MeshKit::Gable({3.2f, 1.4f, 11.5f}, tile), At(0, 5.6f, 0, 90.0f));
    // Tips of the eaves turned up.
    for (float s : {-1.0f, 1.0f})
        Put(m, MeshKit::Block({1.4f, 0.25f, 3.0f}, tile),
            MeshKit::Pose({s * 5.8f, 5.9f, 0}, 0, glm::vec3(1), 0, s * -18.0f));
    return m;
}

// Made like the dune, but sunk deeper: the main mound's centre is 3.0 down, so it rises 11 above
// the ground plus six times the noise value.
MeshData Hill(const TrackPalette& p, int v) {
    MeshData m;
    const glm::vec4 grass = TrackMeshes::Vivid(glm::mix(p.ground, glm::vec3(0.2f, 0.45f, 0.2f), 0.45f));
    Put(m, MeshBuilder::Sphere(1.0f, 12, 6, MeshKit::Shade(grass, 0.9f)),
        MeshKit::Pose({0, -3.0f, 0}, 0, {26.0f, 14.0f + 6.0f * V(v, 1), 24.0f}));
    Put(m, MeshBuilder::Sphere(1.0f, 8, 4, grass),
        MeshKit::Pose({10.0f, -2.0f, -8.0f}, 0, {13.0f, 9.0f, 12.0f}));
    return m;
}

MeshData NeonBlock(const TrackPalette& p, int v) {
    MeshData m;
    const glm::vec4 wall = C(0.16f, 0.16f, 0.24f);
    const glm::vec4 neonA = TrackMeshes::Vivid(p.accent, 1.4f);
    const glm::vec4 neonB = V(v, 5) > 0.5f ? C(0.2f, 0.95f, 1.0f) : C(1.0f, 0.85f, 0.2f);
    // The bands and signs below are placed from this height and width, so they follow the
    // building's size. Bands stop 1.0 short of the roof: at a height of 16 they sit at 3.0, 6.2,
    // 9.4 and 12.6. They are 0.2 wider than the walls, which keeps them in front.
    const float h = 16.0f + 22.0f * V(v, 1);
    const float w = 10.0f + 3.0f * V(v, 2);
    Put(m, MeshKit::Block({w, h, w}, wall), glm::mat4(1.0f));
    // Glowing window bands and a sign, brighter than the light around them.
    for (float y = 3.0f; y < h - 1.0f; y += 3.2f)
        Put(m, MeshKit::Block({w + 0.2f, 0.35f, w + 0.2f}, MeshKit::Shade(C(0.45f, 0.5f, 0.75f), 1.0f)),
            At(0, y, 0));
    Put(m, MeshKit::Block({0.4f, h * 0.6f, 2.2f}, neonA), At(w * 0.5f + 0.25f, h * 0.2f, 0));
    Put(m, MeshKit::Block({w * 0.8f, 2.0f, 0.4f}, neonB), At(0, h + 0.2f, 0));
    Put(m, MeshKit::Block({w * 0.7f, 0.5f, 0.3f}, neonA), At(0, 1.2f, w * 0.5f + 0.15f));
    return m;
}

MeshData JungleTree(const TrackPalette&, int v) {
    MeshData m;
    const float h = 5.5f + 2.5f * V(v, 1);
    Put(m, MeshBuilder::Cylinder(0.45f, h, 6, MeshKit::Shade(kTrunk, 0.85f)), glm::mat4(1.0f));
    const glm::vec4 leaf = C(0.1f, 0.42f + 0.1f * V(v, 2), 0.14f);
    // The crown's centre is 1.0 above the trunk's top and its radius is 3.2, so the trunk ends
    // hidden in the leaves.
    Put(m, MeshBuilder::Sphere(3.2f, 8, 5, leaf), At(0, h + 1.0f, 0));
    Put(m, MeshBuilder::Sphere(2.3f, 7, 4, MeshKit::Shade(leaf, 1.2f)), At(1.8f, h + 0.2f, 0.8f));
    Put(m, MeshBuilder::Sphere(2.1f, 7, 4, MeshKit::Shade(leaf, 0.85f)), At(-1.6f, h + 0.4f, -1.0f));
    return m;
}

MeshData Billboard(const TrackPalette& p, int v) {
    MeshData m;
    const glm::vec4 post = C(0.35f, 0.35f, 0.38f);
    static const glm::vec4 faces[] = {C(0.95f, 0.3f, 0.1f), C(0.1f, 0.45f, 0.9f), C(0.95f, 0.8f, 0.1f),
                                      C(0.2f, 0.7f, 0.3f)};
    // Noise of 0.6 gives 2.4, cut to 2, the third colour. The remainder keeps the index inside the
    // table should the noise come out as exactly 1.
    const glm::vec4 face = faces[static_cast<int>(V(v, 1) * 4) % 4];
    for (float x : {-2.5f, 2.5f}) Put(m, MeshKit::Block({0.35f, 5.0f, 0.35f}, post), At(x, 0, 0));
    // Frame, face and lettering are 0.35, 0.45 and 0.55 thick on the same centre line, so each
    // layer stands out from the one before on both sides of the board.
    Put(m, MeshKit::Block({8.4f, 4.2f, 0.35f}, C(0.95f, 0.95f, 0.95f)), At(0, 4.8f, 0));
    Put(m, MeshKit::Block({7.8f, 3.6f, 0.45f}, face), At(0, 5.1f, 0));
    Put(m, MeshKit::Block({5.0f, 0.8f, 0.55f}, C(0.98f, 0.98f, 0.98f)), At(-0.8f, 6.6f, 0));
    Put(m, MeshKit::Block({3.0f, 0.6f, 0.55f}, TrackMeshes::Vivid(p.accent, 1.3f)), At(1.5f, 5.5f, 0));
    return m;
}

MeshData CityBlock(const TrackPalette&, int v) {
    MeshData m;
    static const glm::vec4 walls[] = {C(0.62f, 0.3f, 0.22f), C(0.7f, 0.7f, 0.72f), C(0.82f, 0.76f, 0.62f),
                                      C(0.4f, 0.45f, 0.55f)};
    const glm::vec3 spots[] = {{-5.0f, 0, -4.0f}, {5.0f, 0, -3.0f}, {0.0f, 0, 6.0f}};
    for (int b = 0; b < 3; ++b) {
        const float h = 14.0f + 30.0f * MeshKit::Noise(v, b, 9);
        const float w = 7.0f + 2.0f * MeshKit::Noise(v, b, 10);
        // Neighbouring indices give the three buildings of a block different walls: variant 7
        // picks 3, 0 and 1. The variant must not be negative, because the remainder would be too.
        const glm::vec4 wall = walls[(v + b) % 4];
        const glm::mat4 at = MeshKit::Pose(spots[b]);
        Put(m, MeshKit::Block({w, h, w}, wall), at);
        for (float y = 2.5f; y < h - 1.0f; y += 3.0f)
            Put(m, MeshKit::Block({w + 0.15f, 1.1f, w + 0.15f}, C(0.3f, 0.4f, 0.5f)), at * At(0, y, 0));
        Put(m, MeshKit::Block({w * 0.4f, 1.6f, w * 0.4f}, MeshKit::Shade(wall, 0.7f)), at * At(0, h, 0));
    }
    return m;
}

MeshData Pine(const TrackPalette&, int v) {
    MeshData m;
    // A scale, not a height. It stretches the tree upwards but leaves the cone radii alone, so
    // taller pines are slimmer. Cones are 3.0 high and 1.7 apart before scaling, so each overlaps
    // the next.
    const float h = 1.0f + 0.6f * V(v, 1);
    Put(m, MeshBuilder::Cylinder(0.25f, 1.6f * h, 5, kTrunk), glm::mat4(1.0f));
    const glm::vec4 needle = C(0.1f, 0.32f + 0.08f * V(v, 2), 0.18f);
    for (int i = 0; i < 3; ++i)
        Put(m, MeshBuilder::Cone(2.3f - i * 0.55f, 3.0f * h, 7, MeshKit::Shade(needle, 1.0f + 0.1f * i)),
            At(0, (1.3f + i * 1.7f) * h, 0));
    return m;
}

MeshData Stand(const TrackPalette& p, int) {
    MeshData m;
    const glm::vec4 concrete = C(0.75f, 0.75f, 0.78f);
    const glm::vec4 seatA = TrackMeshes::Vivid(p.accent, 1.2f), seatB = C(0.95f, 0.95f, 0.95f);
    constexpr float kLength = 24.0f;
    // The steps come down towards +z, the way the stand faces; the back wall is at -z.
    for (int i = 0; i < 6; ++i) {
        // Each step is a solid block from the ground up, 0.9 higher and 1.3 further back than the
        // one in front, so there is nothing open beneath the seats.
        Put(m, MeshKit::Block({kLength, 0.9f * (i + 1), 1.3f}, i % 2 ? seatA : seatB),
            At(0, 0, 3.5f - i * 1.3f));
        // The crowd: dots of colour along each step.
        for (int k = 0; k < 10; ++k) {
            // The noise depends on the step and the place alone, so every stand has the same
            // crowd. It also shifts the person sideways, which breaks up the even 2.4 spacing.
            const float n = MeshKit::Noise(i, k, 17);
            const glm::vec4 shirt = C(0.3f + 0.7f * n, 0.3f + 0.6f * MeshKit::Noise(k, i, 5),
                                      0.3f + 0.7f * MeshKit::Noise(i + k, 2));
            Put(m, MeshKit::Block({0.9f, 0.7f, 0.5f}, shirt),
                At(-kLength * 0.45f + k * kLength * 0.1f + n, 0.9f * (i + 1), 3.5f - i * 1.3f));
        }
    }
    Put(m, MeshKit::Block({kLength, 8.5f, 0.4f}, concrete), At(0, 0, -4.4f));
    for (float x : {-kLength * 0.5f, 0.0f, kLength * 0.5f})
        Put(m, MeshKit::Block({0.4f, 9.5f, 0.4f}, concrete), At(x, 0, -4.0f));
    // The roof rests on the 9.5 high posts. At 9.0 deep it reaches from z = -4.7 to 4.3, past both
    // the back wall and the front step.
    Put(m, MeshKit::Block({kLength + 1.0f, 0.4f, 9.0f}, MeshKit::Shade(seatA, 0.9f)), At(0, 9.5f, -0.2f));
    return m;
}

// The lamps are set into the +z side of the panel and stick out from it by 0.15, so that is the
// side the tower lights.
MeshData LightTower(const TrackPalette&, int) {
    MeshData m;
    const glm::vec4 steel = C(0.6f, 0.62f, 0.66f);
    Put(m, MeshBuilder::Cylinder(0.25f, 14.0f, 6, steel), glm::mat4(1.0f));
    Put(m, MeshKit::Block({3.0f, 1.6f, 0.5f}, MeshKit::Shade(steel, 0.8f)), At(0, 14.0f, 0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            Put(m, MeshKit::Block({0.8f, 0.6f, 0.2f}, C(1.0f, 0.97f, 0.75f)),
                At(-1.0f + i, 14.2f + j * 0.7f, 0.3f));
    return m;
}

using Maker = std::function<MeshData(const TrackPalette&, int)>;

// Keys must match the scenery kind exactly, including case. A new maker is out of reach until it
// is listed here. The table is built on the first call and stays for the whole run, so iterators
// into it remain valid.
const std::map<std::string, Maker>& Makers() {
    static const std::map<std::string, Maker> makers = {
        {"temple", Temple},
        {"palm", Palm},
        {"tukTukStall", TukTukStall},
        {"pagoda", Pagoda},
        {"stiltHouse", StiltHouse},
        {"dune", Dune},
        {"tower", Tower},
        {"pagodaGate", PagodaGate},
        {"hill", Hill},
        {"neonBlock", NeonBlock},
        {"jungleTree", JungleTree},
        {"billboard", Billboard},
        {"cityBlock", CityBlock},
        {"pine", Pine},
        {"stand", Stand},
        {"lightTower", LightTower},
    };
    return makers;
}

}  // namespace

MeshData SceneryMeshes::Make(const std::string& kind, const TrackPalette& palette, int variant) {
    auto it = Makers().find(kind);
    // An unknown kind gives an empty mesh instead of an error, and Batch leaves it out.
    return it == Makers().end() ? MeshData{} : it->second(palette, variant);
}

MeshData SceneryMeshes::Batch(const TrackData& track) {
    MeshData out;
    for (size_t i = 0; i < track.scenery.size(); ++i) {
        const TrackScenery& s = track.scenery[i];
        // The variant comes from the item's place in the list, so neighbours of one kind differ:
        // item 3 in a country numbered 2 gets 3 * 7 + 2 = 23. Inserting or reordering items
        // changes the look of those after them.
        const MeshData part =
            Make(s.kind, track.palette, static_cast<int>(i) * 7 + static_cast<int>(track.country));
        if (part.Empty()) continue;
        // Zero, negative, infinite or NaN scales fall back to 1, since any of them would collapse,
        // mirror or spoil the part's vertices inside the shared mesh.
        const float scale = std::isfinite(s.scale) && s.scale > 0.0f ? s.scale : 1.0f;
        MeshKit::Put(out, part, MeshKit::Pose(ToWorld(s.position), s.heading, glm::vec3(scale)));
    }
    return out;
}
