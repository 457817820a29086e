// The race's dressing from the presentation side: the crowd panel on every stand of every track
// is read from the road, where the karts pass.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/gfx/MeshData.h"
#include "engine/render/Camera.h"
#include "race/ContentLoader.h"
#include "race/LevelData.h"
#include "race/RaceOptions.h"
#include "scenes/LocalisedArt.h"

namespace {

// The nearest point of the track's centre line, in the ground plane.
glm::vec2 NearestRoad(const TrackData& track, glm::vec2 from) {
    // An empty centre line skips the loop and gives back the point itself.
    glm::vec2 best = from;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < track.centerLine.size(); ++i) {
        // The modulo joins the last point to the first, so the closing stretch of the lap counts
        // as road too.
        const glm::vec2 a = track.centerLine[i], b = track.centerLine[(i + 1) % track.centerLine.size()];
        const glm::vec2 ab = b - a;
        // Projects the point on the segment and clamps it to the ends: from (5, 100) to the
        // segment (0, 0)-(0, 80) gives 8000 / 6400 = 1.25, clamped to 1, so the end (0, 80) is
        // nearest. Doubled points have no length and would divide by zero, so they take t = 0.
        const float t =
            glm::dot(ab, ab) > 0 ? glm::clamp(glm::dot(from - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0;
        const glm::vec2 p = a + t * ab;
        if (glm::distance(p, from) < bestDistance) {
            bestDistance = glm::distance(p, from);
            best = p;
        }
    }
    return best;
}

TEST(RaceArt, EveryStandsCrowdIsReadFromTheRoad) {
    tw::Engine::Reset();
    RaceOptions::contentDir = TW_SOURCE_DIR "/content";
    int stands = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        const TrackData track =
            ContentLoader::LoadTrack(RaceOptions::contentDir, static_cast<CountryNames>(c));
        SCOPED_TRACE(CountryName(track.country));
        tw::SceneManager::Register("Dressed", [&track](tw::Scene& s) {
            LocalisedArt::DressTrack(s, *s.CreateObject("Track"), track);
        });
        tw::HeadlessRunner runner;
        runner.Load("Dressed");
        for (const auto& o : tw::SceneManager::ActiveScene()->Objects()) {
            // rfind from position 0 can match only at the start, so this is a prefix test.
            if (o->name.rfind("Crowd", 0) != 0 || !o->GetComponent<tw::MeshRenderer>()) continue;
            ++stands;
            const tw::MeshData& mesh = *o->GetComponent<tw::MeshRenderer>()->mesh;
            ASSERT_FALSE(mesh.normals.empty());
            const glm::vec3 facing = o->transform.rotation() * mesh.normals[0];
            const glm::vec3 at = o->transform.position();
            const glm::vec2 road = NearestRoad(track, {at.x, at.z});
            const glm::vec2 towardsRoad = glm::normalize(road - glm::vec2(at.x, at.z));
            // A positive dot product means the panel faces less than 90 degrees away from the
            // road; it need not face it squarely.
            EXPECT_GT(glm::dot(glm::normalize(glm::vec2(facing.x, facing.z)), towardsRoad), 0.0f)
                << o->name << " turns its back on the road";
            EXPECT_GT(facing.y, 0.0f) << o->name << " leans back over the steps";
        }
    }
    // Without this the test would pass with no stands found at all.
    EXPECT_GT(stands, 0);
    tw::Engine::Reset();
}

}  // namespace
