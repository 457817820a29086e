// The content the game ships: it loads, and it makes sense to race on.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "race/ContentLoader.h"

// Failure messages name the country rather than its bytes.
void PrintTo(CountryNames country, std::ostream* os) {
    *os << CountryName(country);
}

namespace {

// TW_SOURCE_DIR has to be defined by the build as a string literal, because it is joined to
// "/content" by literal concatenation. The tests read the content in the source tree, whatever the
// working directory is.
const std::string kContent = TW_SOURCE_DIR "/content";

// Projects p onto the line through a and b, then clamps t so that the nearest point stays on the
// segment. For a (0,0), b (10,0) and p (13,4), t is 1.3, clamped to 1, and the distance is 5. When
// a equals b the 1e-9 floor avoids a division by zero, t is 0 and the result is the distance to a.
float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return glm::distance(p, a + ab * t);
}

// The modulo joins the last point back to the first, so the loop counts as closed without
// repeating its first point. An empty loop gives the largest float, which reads as far away from
// everything.
float DistanceToLoop(glm::vec2 p, const std::vector<glm::vec2>& loop) {
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < loop.size(); ++i) {
        best = std::min(best, DistanceToSegment(p, loop[i], loop[(i + 1) % loop.size()]));
    }
    return best;
}

// remainder takes off the nearest multiple of 360, so the result lies between 0 and 180. Headings
// 350 and 10 differ by 340, which becomes -20 and then 20.
float AngleBetween(float a, float b) {
    return std::fabs(std::remainder(a - b, 360.0f));
}

TEST(ShippedContent, EveryFileLoads) {
    EXPECT_NO_THROW(ContentLoader::CheckAll(kContent));
    // The cast takes the country values to run from 0 to kCountryCount - 1, so a new country is
    // covered here once the count includes it.
    for (int i = 0; i < kCountryCount; ++i) {
        EXPECT_NO_THROW(ContentLoader::LoadTrack(kContent, static_cast<CountryNames>(i))) << i;
    }
}

TEST(ShippedContent, LevelTableEndsWithTheThreeArenas) {
    const auto levels = ContentLoader::LoadLevels(kContent).levelSelectionData;
    // This must stop the test on failure, because the loop below indexes up to levels[31].
    ASSERT_EQ(levels.size(), 32u);
    const CountryNames arenas[] = {CountryNames::THAILANDOPEN, CountryNames::SOUTHKOREAOPENS,
                                   CountryNames::UAEOPEN};
    for (int i = 0; i < 3; ++i) {
        // Indexes start at 0 and level numbers at 1, so i = 0 reads index 29 and expects level 30.
        const LevelSelectionData& level = levels[29 + i];
        EXPECT_EQ(level.levelNumber, 30 + i);
        EXPECT_EQ(level.country, arenas[i]);
        EXPECT_EQ(level.matchType, MatchType::Normal);
        EXPECT_EQ(level.totalLaps, 1);
    }
}

TEST(ShippedContent, RacingLevelsUseEveryRacingMatchTypeAndCountry) {
    const auto levels = ContentLoader::LoadLevels(kContent).levelSelectionData;
    std::set<MatchType> types;
    std::set<CountryNames> countries;
    for (int i = 0; i < 29; ++i) {
        types.insert(levels[i].matchType);
        countries.insert(levels[i].country);
    }
    // Comparing whole sets fails for a missing match type and equally for one that does not belong
    // among the first 29 levels.
    EXPECT_EQ(types,
              (std::set<MatchType>{MatchType::Normal, MatchType::Time_KnockOut, MatchType::Super_Challenge,
                                   MatchType::Time_Out, MatchType::Fuel_Killer}));
    EXPECT_EQ(countries.size(), 7u);
    EXPECT_EQ(levels[0].matchType, MatchType::Normal);  // the first race teaches the track, nothing else
}

TEST(ShippedContent, LapsRiseAndKnockoutsLastLongEnough) {
    const auto levels = ContentLoader::LoadLevels(kContent).levelSelectionData;
    for (int i = 0; i < 29; ++i) {
        const LevelSelectionData& level = levels[i];
        const float lap = ContentLoader::LoadTrack(kContent, level.country).LapLength();
        // Five knockouts take 125 s, or 3125 m at 25 m/s, and the bound adds 125 m. A 900 m lap
        // therefore needs 4 laps. This branch comes first, so an early knockout level is exempt
        // from the three-lap limit below but still bound by the five-lap limit.
        if (level.matchType == MatchType::Time_KnockOut) {
            // Five 25-second knockouts in a six-kart field at roughly 25 m/s.
            EXPECT_GE(level.totalLaps * lap, 3250.0f) << "level " << level.levelNumber;
        } else if (i < 10) {
            EXPECT_LE(level.totalLaps, 3) << "level " << level.levelNumber;
        } else if (i >= 19) {
            EXPECT_GE(level.totalLaps, 3) << "level " << level.levelNumber;
        }
        EXPECT_LE(level.totalLaps, 5) << "level " << level.levelNumber;
    }
}

TEST(ShippedContent, KartsGetDearerFromAFreeFirstKart) {
    const auto karts = ContentLoader::LoadKarts(kContent);
    ASSERT_EQ(karts.size(), 8u);
    EXPECT_EQ(karts[0].price, 0);
    // Sets drop duplicates, so a set as large as the kart list proves that no two karts share a
    // colour or a name. Colours are compared exactly, so a tiny difference already counts as
    // distinct.
    std::set<std::array<float, 3>> colours;
    std::set<std::string> names;
    for (std::size_t i = 0; i < karts.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(karts[i].price, karts[i - 1].price) << karts[i].kartName;
        }
        EXPECT_GE(karts[i].topSpeedKmh, 90.0f);
        EXPECT_LE(karts[i].topSpeedKmh, 110.0f);
        EXPECT_GT(karts[i].fuelConsumption, 0.0f);
        colours.insert(karts[i].color);
        names.insert(karts[i].kartName);
    }
    EXPECT_EQ(colours.size(), karts.size());
    EXPECT_EQ(names.size(), karts.size());
}

class ShippedTrack : public ::testing::TestWithParam<CountryNames> {
  protected:
    void SetUp() override { track = ContentLoader::LoadTrack(kContent, GetParam()); }
    // The margin narrows the road on both sides: with a width of 12 and a margin of 1, p may be up
    // to 5 from the centre line.
    bool OnRoad(glm::vec2 p, float margin = 0) const {
        return DistanceToLoop(p, track.centerLine) <= track.width / 2 - margin;
    }
    TrackData track;
};

TEST_P(ShippedTrack, HasTheShapeOfItsKind) {
    // THAILANDOPEN closes the level table together with these two, but its track is not an arena
    // and must meet the lap length and two-wall rules of a circuit.
    const bool arena = GetParam() == CountryNames::SOUTHKOREAOPENS || GetParam() == CountryNames::UAEOPEN;
    EXPECT_EQ(track.isArena, arena);
    EXPECT_GE(track.width, 12.0f);
    EXPECT_LE(track.width, 16.0f);
    if (arena) {
        EXPECT_EQ(track.walls.size(), 1u);
        // Measures from the road to the wall, while the loop further down measures from the wall
        // points to the road. Both are needed, since a long wall segment can cut across the road
        // although its end points are clear of it.
        for (glm::vec2 p : track.centerLine)
            EXPECT_GT(DistanceToLoop(p, track.walls[0].points), track.width / 2);
    } else {
        EXPECT_GE(track.LapLength(), 700.0f);
        EXPECT_LE(track.LapLength(), 1100.0f);
        EXPECT_EQ(track.walls.size(), 2u);
    }
    for (const TrackWall& wall : track.walls) {
        for (glm::vec2 p : wall.points) EXPECT_GT(DistanceToLoop(p, track.centerLine), track.width / 2);
    }
}

TEST_P(ShippedTrack, CheckpointsEndOnTheStartLine) {
    // Later lines call back() and divide by the number of checkpoints, so an empty list must end
    // the test here.
    ASSERT_GE(track.checkpoints.size(), 8u);
    ASSERT_LE(track.checkpoints.size(), 14u);
    EXPECT_LT(glm::distance(track.checkpoints.back().position, track.centerLine[0]), 0.05f);
    for (const TrackCheckpoint& c : track.checkpoints) {
        // A margin of half the width less 0.05 leaves a tolerance of 0.05, so this asks for
        // checkpoints on the centre line, not merely on the road.
        EXPECT_TRUE(OnRoad(c.position, track.width / 2 - 0.05f));
        EXPECT_GE(c.width, track.width);
    }
    // Consecutive checkpoints are a fair share of the lap apart, never doubled back.
    const float share = track.LapLength() / static_cast<float>(track.checkpoints.size());
    // The gap is a straight line, which is shorter than the road around a bend, hence the loose
    // lower bound. A 1000 m lap with 10 checkpoints has a share of 100, so gaps must lie between
    // 30 and 110.
    for (std::size_t i = 1; i < track.checkpoints.size(); ++i) {
        const float gap = glm::distance(track.checkpoints[i].position, track.checkpoints[i - 1].position);
        EXPECT_GT(gap, share * 0.3f) << i;
        EXPECT_LT(gap, share * 1.1f) << i;
    }
}

TEST_P(ShippedTrack, GridSitsBehindTheFinishFacingTheRace) {
    ASSERT_EQ(track.spawnPoints.size(), 6u);
    const TrackCheckpoint& finish = track.checkpoints.back();
    const glm::vec2 forward = HeadingDirection(finish.heading);
    // The centre line leaves point 0 in the driving direction.
    EXPECT_GT(glm::dot(track.centerLine[1] - track.centerLine[0], forward), 0.0f);
    float previous = 0;
    for (std::size_t i = 0; i < track.spawnPoints.size(); ++i) {
        const TrackSpawnPoint& s = track.spawnPoints[i];
        EXPECT_TRUE(OnRoad(s.position, 1.0f)) << i;
        // The sign is flipped so that distance before the line counts as positive: a kart 5 m
        // short of the finish has a dot product of -5 and is 5 behind.
        const float behind = -glm::dot(s.position - finish.position, forward);
        EXPECT_GT(behind, 2.0f) << i;
        EXPECT_LT(behind, 40.0f) << i;
        EXPECT_GT(behind, previous) << "the player starts on pole; " << i;
        previous = behind;
        EXPECT_LT(AngleBetween(s.heading, finish.heading), 5.0f) << i;
    }
}

TEST_P(ShippedTrack, RouteAndPickupsLieOnTheRoad) {
    ASSERT_GE(track.route.size(), 20u);
    for (std::size_t i = 0; i < track.route.size(); ++i) {
        // The modulo includes the step from the last point back to the first, so the route must
        // close with the same spacing.
        const float step = glm::distance(track.route[i], track.route[(i + 1) % track.route.size()]);
        EXPECT_GE(step, 8.0f) << i;
        EXPECT_LE(step, 16.0f) << i;
        EXPECT_TRUE(OnRoad(track.route[i], 1.0f)) << i;
    }
    EXPECT_GE(track.timePickups.size(), 3u);
    EXPECT_GE(track.fuelPickups.size(), 3u);
    for (const auto* list : {&track.timePickups, &track.fuelPickups}) {
        for (const TrackPickup& p : *list) {
            EXPECT_TRUE(OnRoad(p.position, 1.0f));
            EXPECT_GT(p.value, 0.0f);
        }
    }
}

TEST_P(ShippedTrack, BarriersAndSceneryStayOffTheRoad) {
    EXPECT_FALSE(track.barriers.empty());
    for (const TrackBarrier& b : track.barriers) {
        EXPECT_NE(b.name.find("Tires"), std::string::npos);
        // Half the length of the size vector is the barrier's reach, and half of that reach is
        // kept clear. A size of length 5 has a reach of 2.5 and adds 1.25 to half the road width.
        const float reach = glm::length(b.size) / 2;
        EXPECT_GT(DistanceToLoop(b.position, track.centerLine), track.width / 2 + reach * 0.5f) << b.name;
    }
    ASSERT_GE(track.scenery.size(), 15u);
    for (const TrackScenery& s : track.scenery) {
        EXPECT_GT(DistanceToLoop(s.position, track.centerLine),
                  track.width / 2 + SceneryFootprint(s.kind) * s.scale)
            << s.kind;
    }
    int smoke = 0;
    int graffiti = 0;
    // Any kind other than Smoke is counted as graffiti, so a new effect kind would change that
    // count.
    for (const TrackFinishEffect& e : track.finishEffects)
        (e.kind == FinishEffectKind::Smoke ? smoke : graffiti)++;
    EXPECT_GT(smoke, 0);
    EXPECT_EQ(smoke % 2, 0);  // switched on in pairs
    EXPECT_EQ(graffiti % 2, 0);
    EXPECT_LT(glm::distance(track.finishPoint, track.checkpoints.back().position), 20.0f);
}

// The countries are listed by hand, so a new one must be added here to get the per-track tests.
// The names become part of the test names, which GoogleTest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllCountries, ShippedTrack,
                         ::testing::Values(CountryNames::INDIA, CountryNames::THAILAND, CountryNames::UAE,
                                           CountryNames::SOUTHKOREA, CountryNames::BRAZIL, CountryNames::US,
                                           CountryNames::THAILANDOPEN, CountryNames::SOUTHKOREAOPENS,
                                           CountryNames::UAEOPEN),
                         [](const auto& info) { return std::string(CountryName(info.param)); });

TEST(ShippedContent, EachCountryLooksLikeItself) {
    // Two countries with the same kinds of scenery collapse into one entry and leave the set too
    // small. How many pieces there are and where they stand makes no difference.
    std::set<std::set<std::string>> looks;
    for (int i = 0; i < kCountryCount; ++i) {
        const TrackData t = ContentLoader::LoadTrack(kContent, static_cast<CountryNames>(i));
        std::set<std::string> kinds;
        for (const TrackScenery& s : t.scenery) kinds.insert(s.kind);
        looks.insert(kinds);
    }
    EXPECT_EQ(looks.size(), static_cast<std::size_t>(kCountryCount));
}

}  // namespace
