/*
 * Checks the font atlas from three sides: the size it reports for a text, the glyph it picks for a
 * character, and the pixels it holds. The tests in the fixture share one atlas that is built once
 * and then only read, so their order does not matter. The last test makes its own atlas from paths
 * that do not exist, to see that measuring still works after a failed build.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/gfx/FontAtlas.h"

namespace tw {
namespace {

class FontAtlasTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        font_ = std::make_unique<FontAtlas>();
        ASSERT_TRUE(font_->Build());
    }
    static void TearDownTestSuite() { font_.reset(); }
    static std::unique_ptr<FontAtlas> font_;
};
std::unique_ptr<FontAtlas> FontAtlasTest::font_;

TEST_F(FontAtlasTest, MeasureScalesWithSizeAndCountsLines) {
    const glm::vec2 small = font_->Measure("Best lap 1:02.5", 16.0f);
    const glm::vec2 large = font_->Measure("Best lap 1:02.5", 48.0f);
    EXPECT_GT(small.x, 16.0f * 4);
    // Size 48 is three times 16, so both extents must triple, within one percent.
    EXPECT_NEAR(large.x, small.x * 3.0f, 0.01f * large.x);
    EXPECT_NEAR(large.y, small.y * 3.0f, 0.01f * large.y);
    const glm::vec2 two = font_->Measure("Best lap\n1:02.5", 16.0f);
    // The line break doubles the height, while the width is that of the widest line and so less
    // than the whole text on one line.
    EXPECT_NEAR(two.y, 2.0f * small.y, 1e-3f);
    EXPECT_LT(two.x, small.x);
    // Empty text has no height either, not the height of one blank line.
    EXPECT_EQ(font_->Measure("", 16.0f), glm::vec2(0.0f));
    EXPECT_GT(font_->Measure("WIN", 30.0f, FontFace::Bold).x, font_->Measure("WIN", 30.0f).x);
}

TEST_F(FontAtlasTest, LatinOneAndCommonMarksAreBakedTheRestFallsBackToAQuestionMark) {
    const Glyph& question = font_->Find('?', FontFace::Regular);
    EXPECT_GT(question.rect.z, 0);
    const Glyph& eAcute = font_->Find(0xE9, FontFace::Regular);
    EXPECT_GT(eAcute.rect.z, 0);
    EXPECT_NE(eAcute.rect, question.rect);
    // A Chinese character is outside the baked set, so it gets the question mark's rectangle. The
    // dash and the euro sign below lie beyond Latin-1 too, but have glyphs of their own.
    EXPECT_EQ(font_->Find(0x4E2D, FontFace::Regular).rect, question.rect);
    EXPECT_NE(font_->Find(0x2014, FontFace::Bold).rect, font_->Find('?', FontFace::Bold).rect);
    EXPECT_NE(font_->Find(0x20AC, FontFace::Regular).rect, question.rect);
    // "é" in UTF-8 is one character, as wide as its glyph.
    EXPECT_FLOAT_EQ(font_->Measure("\xC3\xA9", 48.0f).x, eAcute.advance * 48.0f / font_->BakeSize());
    // Broken UTF-8 becomes question marks instead of reading past the end.
    const auto lines = FontAtlas::SplitLines("a\xC3");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<uint32_t>{'a', '?'}));
    // 0xFF can never start a character, and E2 82 is a three-byte character cut short. The cut
    // sequence counts as one mark, so three bytes give two.
    EXPECT_EQ(FontAtlas::SplitLines("\xFF\xE2\x82")[0], (std::vector<uint32_t>{'?', '?'}));
}

TEST_F(FontAtlasTest, GlyphInkSitsInsideTheAtlasWithoutOverlap) {
    const int width = font_->Width(), height = font_->Height();
    ASSERT_EQ(font_->Coverage().size(), static_cast<size_t>(width) * height);
    std::vector<glm::ivec4> rects;
    for (FontFace face : {FontFace::Regular, FontFace::Bold})
        for (uint32_t cp = 33; cp < 256; ++cp) {
            const Glyph& g = font_->Find(cp, face);
            // A glyph without ink has zero width and takes no room in the atlas.
            if (g.rect.z == 0) continue;
            EXPECT_GE(g.rect.x, 0);
            EXPECT_LE(g.rect.x + g.rect.z, width);
            EXPECT_LE(g.rect.y + g.rect.w, height);
            rects.push_back(g.rect);
        }
    std::sort(rects.begin(), rects.end(),
              [](auto a, auto b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    rects.erase(std::unique(rects.begin(), rects.end()), rects.end());  // fallbacks share '?'
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const auto a = rects[i], b = rects[j];
            // The far edge is exclusive: a glyph at x 10 with width 5 ends at 15, and the next may
            // start at 15. One separating side is enough.
            const bool apart = a.x + a.z <= b.x || b.x + b.z <= a.x || a.y + a.w <= b.y || b.y + b.w <= a.y;
            ASSERT_TRUE(apart) << i << " overlaps " << j;
        }
    const Glyph& bar = font_->Find('I', FontFace::Bold);
    EXPECT_EQ(font_->CoverageAt(bar.rect.x + bar.rect.z / 2, bar.rect.y + bar.rect.w / 2), 255);
    EXPECT_EQ(font_->CoverageAt(0, 0), 0);
    // Positions outside the atlas read as empty, not as memory beyond the buffer.
    EXPECT_EQ(font_->CoverageAt(-1, 0), 0);
    EXPECT_EQ(font_->CoverageAt(width, height - 1), 0);
}

TEST(FontAtlasMissing, FailsWithOneErrorAndStillMeasures) {
    LogCapture log;
    FontAtlas font;
    EXPECT_FALSE(font.Build("/nonexistent/font.ttf", "/nonexistent/bold.ttf"));
    EXPECT_FALSE(font.IsBuilt());
    // Both paths are missing, yet only one error may be logged.
    EXPECT_EQ(log.Count("cannot open font"), 1);
    const glm::vec2 size = font.Measure("Start", 20.0f);
    EXPECT_GT(size.x, 20.0f);
    EXPECT_GT(size.y, 15.0f);
}

}  // namespace
}  // namespace tw
