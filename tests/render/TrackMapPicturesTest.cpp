// The level cards' track maps: drawn from each track's own file, a plain grass card when the
// file cannot be read, and forgotten by the engine's reset.
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/render/SpriteLibrary.h"
#include "scenes/TrackMapPictures.h"

namespace {

// Pixels of the road's dark grey, which the grass card alone never has.
int RoadPixels(const tw::Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const glm::u8vec4 c = image.At(x, y);
            if (c.a > 0 && c.r < 80 && c.g < 80 && c.b < 90 && c.r > 40 && c.b > c.g) ++count;
        }
    return count;
}

class TrackMaps : public ::testing::Test {
  protected:
    void TearDown() override { tw::Engine::Reset(); }
};

TEST_F(TrackMaps, EachTrackDrawsItsOwnRoadOnARoundedCard) {
    ASSERT_TRUE(tw::SpriteLibrary::IsPanel("Map_INDIA"));
    RegisterTrackMapPictures(TW_SOURCE_DIR "/content");
    EXPECT_FALSE(tw::SpriteLibrary::IsPanel("Map_INDIA"));
    const tw::Image india = tw::SpriteLibrary::Draw("Map_INDIA", nullptr);
    const tw::Image us = tw::SpriteLibrary::Draw("map_us", nullptr);  // names match whatever the case
    ASSERT_EQ(india.width, 528);
    ASSERT_EQ(india.height, 170);
    EXPECT_GT(RoadPixels(india), 500);
    EXPECT_GT(RoadPixels(us), 500);
    EXPECT_NE(india.rgba, us.rgba);
    EXPECT_EQ(india.At(0, 0).a, 0) << "the corners are rounded off";
    EXPECT_EQ(india.At(india.width / 2, 2).a, 255);
}

TEST_F(TrackMaps, AnUnreadableTrackGivesThePlainCardAndTheResetForgetsTheMaps) {
    RegisterTrackMapPictures("/nonexistent-content");
    const tw::Image card = tw::SpriteLibrary::Draw("Map_BRAZIL", nullptr);
    ASSERT_EQ(card.width, 528);
    EXPECT_EQ(RoadPixels(card), 0);
    EXPECT_EQ(card.At(card.width / 2, card.height / 2).a, 255);
    tw::Engine::Reset();
    EXPECT_TRUE(tw::SpriteLibrary::IsPanel("Map_BRAZIL"));
}

}  // namespace
