#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/gfx/FontAtlas.h"
#include "engine/gfx/MeshBuilder.h"
#include "engine/gfx/Renderer2D.h"
#include "engine/gfx/Renderer3D.h"
#include "engine/gfx/Screenshot.h"
#include "tests/gfx/OffscreenGl.h"

namespace tw::test {
namespace {

const glm::vec4 kSky{0.2f, 0.4f, 0.8f, 1.0f};
const glm::vec4 kBoxTint{0.9f, 0.35f, 0.2f, 1.0f};

FontAtlas& SharedFont() {
    // Built on first use and kept for the run, as baking needs no GL context. The result of Build
    // is dropped here, which is why SetUp checks IsBuilt().
    static FontAtlas font = [] {
        FontAtlas f;
        f.Build();
        return f;
    }();
    return font;
}

// Neither the sky at (51, 102, 204) nor the box tint at about (230, 89, 51) passes this, so white
// can be taken for text.
bool IsWhite(glm::u8vec4 c) {
    return c.x > 200 && c.y > 200 && c.z > 200;
}
bool IsDark(glm::u8vec4 c) {
    return c.x < 60 && c.y < 60 && c.z < 60;
}

// The ink of white pixels as (x0, y0, x1, y1); x1 < x0 when there is none.
glm::ivec4 WhiteBounds(const Image& image) {
    // Starts inside out, minimum at the far edge and maximum at -1, so the first white pixel sets
    // all four sides.
    glm::ivec4 box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (IsWhite(image.At(x, y)))
                box = {std::min(box.x, x), std::min(box.y, y), std::max(box.z, x), std::max(box.w, y)};
    return box;
}

class RenderTest : public OffscreenGl {
  protected:
    void SetUp() override {
        OffscreenGl::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(SharedFont().IsBuilt());
        r3_ = std::make_unique<Renderer3D>(window_->Context());
        r2_ = std::make_unique<Renderer2D>(window_->Context(), SharedFont());
        ASSERT_TRUE(r3_->IsValid());
        ASSERT_TRUE(r2_->IsValid());
        box_ = r3_->Upload(MeshBuilder::Box({1.6f, 1.6f, 1.6f}, glm::vec4(1.0f)));
        camera_.LookAt({3.0f, 2.5f, 4.0f}, {0.0f, 0.0f, 0.0f});
        camera_.SetPerspective(50.0f, float(kWidth) / kHeight, 0.1f, 100.0f);
        camera_.background = kSky;
    }
    void TearDown() override {
        // GL objects have to be released while their context lives, so the window goes last. This
        // also runs after a skip, when there is nothing to release.
        box_.Destroy();
        r2_.reset();
        r3_.reset();
        OffscreenGl::TearDown();
    }

    void DrawBox(const Lighting& light = {}, const RenderTarget* target = nullptr) {
        r3_->Begin(camera_, light, target, Size());
        r3_->Draw(box_, glm::mat4(1.0f), kBoxTint);
        r3_->End();
    }
    Image Capture() { return Screenshot::Capture(window_->Gl(), Size()); }

    std::unique_ptr<Renderer3D> r3_;
    std::unique_ptr<Renderer2D> r2_;
    GpuMesh box_;
    Camera3D camera_;
};

TEST_P(RenderTest, LitBoxAndOutlinedTextLandWhereDrawn) {
    Lighting light;
    // An end of 0 switches fog off, so the box keeps its lit colours.
    light.fogEnd = 0.0f;
    DrawBox(light);
    const std::string text = "TARN 42";
    TextStyle style;
    style.size = 22.0f;
    style.effect = TextEffect::Outline;
    style.effectColor = {0.0f, 0.0f, 0.0f, 1.0f};
    const glm::vec2 at{8.0f, 6.0f};
    r2_->Begin(Size());
    r2_->DrawText(text, at, style);
    r2_->End();
    const Image image = Capture();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);

    // Not one flat colour: sky, at least two differently lit box faces, text.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        colours.insert(uint32_t(image.rgba[i]) << 16 | uint32_t(image.rgba[i + 1]) << 8 | image.rgba[i + 2]);
    EXPECT_GT(colours.size(), 8u);
    EXPECT_TRUE(Near(image.At(kWidth - 2, kHeight - 2), ToBytes(kSky)));

    // The sun comes from above, so the top face is lit more than the side facing the camera.
    const glm::u8vec4 centre = image.At(kWidth / 2, kHeight / 2);
    EXPECT_FALSE(Near(centre, ToBytes(kSky), 20));
    std::set<int> boxShades;
    // Walks down the middle column across the lit faces. Green is divided by 16 so that slight
    // variation within one face seldom counts as another shade.
    for (int y = 30; y < 150; ++y) {
        const glm::u8vec4 c = image.At(kWidth / 2, y);
        if (!Near(c, ToBytes(kSky), 20)) boxShades.insert(c.y / 16);
    }
    EXPECT_GE(boxShades.size(), 2u);

    // White ink only inside the measured text box; the outline leaves dark pixels round it.
    const glm::vec2 size = r2_->MeasureText(text, style.size);
    const glm::ivec4 ink = WhiteBounds(image);
    ASSERT_LE(ink.x, ink.z) << "no text pixels at all";
    EXPECT_GE(ink.x, int(at.x) - 1);
    EXPECT_GE(ink.y, int(at.y) - 1);
    EXPECT_LE(ink.z, int(at.x + size.x) + 1);
    EXPECT_LE(ink.w, int(at.y + size.y) + 1);
    EXPECT_GT(ink.z - ink.x, int(size.x * 0.8f));
    int white = 0, dark = 0;
    // Three pixels more on each side take in the outline; with the text at x 8 this does not run
    // off the left edge.
    for (int y = ink.y; y <= ink.w; ++y)
        for (int x = ink.x - 3; x <= ink.z + 3; ++x) {
            white += IsWhite(image.At(x, y));
            dark += IsDark(image.At(x, y));
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(dark, 40);
}

TEST_P(RenderTest, TextAlignmentFollowsTheMeasuredWidth) {
    struct Case {
        TextAlign align;
        TextVAlign valign;
        glm::vec2 anchor;
    };
    const std::string text = "Lap 3/3";
    TextStyle style;
    style.size = 30.0f;
    const glm::vec2 size = r2_->MeasureText(text, style.size);
    for (const Case& c : {Case{TextAlign::Left, TextVAlign::Top, {20.0f, 20.0f}},
                          Case{TextAlign::Centre, TextVAlign::Middle, {160.0f, 90.0f}},
                          Case{TextAlign::Right, TextVAlign::Bottom, {300.0f, 170.0f}}}) {
        style.align = c.align;
        style.valign = c.valign;
        camera_.background = {0.0f, 0.0f, 0.0f, 1.0f};
        // An empty 3D pass clears the window to black, so the previous case's text is gone.
        r3_->Begin(camera_, {}, nullptr, Size());
        r3_->End();
        r2_->Begin(Size());
        r2_->DrawText(text, c.anchor, style);
        r2_->End();
        const glm::ivec4 ink = WhiteBounds(Capture());
        // The anchor is the point the text is aligned to: Left starts there, Centre half the
        // measured width before it and Right a whole width before it. The vertical rule is the
        // same with the height.
        const float left = c.anchor.x - (c.align == TextAlign::Centre  ? size.x / 2
                                         : c.align == TextAlign::Right ? size.x
                                                                       : 0);
        const float top = c.anchor.y - (c.valign == TextVAlign::Middle   ? size.y / 2
                                        : c.valign == TextVAlign::Bottom ? size.y
                                                                         : 0);
        SCOPED_TRACE(int(c.align));
        ASSERT_LE(ink.x, ink.z);
        EXPECT_GE(ink.x, int(left) - 1);
        EXPECT_LE(ink.z, int(left + size.x) + 1);
        EXPECT_GE(ink.y, int(top) - 1);
        EXPECT_LE(ink.w, int(top + size.y) + 1);
        EXPECT_GT(ink.z - ink.x, int(size.x * 0.8f));
    }
}

// Text whose outline is as wide as the one baked with the font draws it from the baked rings; a
// stamped outline of that width (its colour a shade more opaque, so it is stamped) must look the
// same, round every glyph and at either face.
TEST_P(RenderTest, BakedOutlineLooksLikeTheStampedOne) {
    const auto draw = [&](FontFace face, float alpha) {
        r3_->Begin(camera_, {}, nullptr, Size());
        r3_->End();
        TextStyle style;
        style.size = 40.0f;
        style.face = face;
        style.effect = TextEffect::Outline;
        style.effectSize = FontAtlas::kOutlineWidth * style.size;
        style.effectColor = {0.0f, 0.0f, 0.05f, alpha};
        r2_->Begin(Size());
        r2_->DrawText("Wg8&@ij", {10.0f, 20.0f}, style);
        r2_->End();
        return Capture();
    };
    for (FontFace face : {FontFace::Regular, FontFace::Bold}) {
        SCOPED_TRACE(face == FontFace::Bold ? "bold" : "regular");
        const Image baked = draw(face, FontAtlas::kOutlineAlpha);
        const Image stamped = draw(face, FontAtlas::kOutlineAlpha + 0.002f);
        // The two blend the same stamps in a different order to the filtering, so glyph edges may
        // differ by a little here and there; a missing or misplaced ring differs all round.
        int dark = 0, differing = 0;
        for (int y = 0; y < baked.height; ++y)
            for (int x = 0; x < baked.width; ++x) {
                const glm::u8vec4 a = baked.At(x, y), b = stamped.At(x, y);
                dark += IsDark(a);
                int diff = 0;
                for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(int(a[c]) - int(b[c])));
                differing += diff > 24;
            }
        EXPECT_GT(dark, 400) << "no outline round the glyphs";
        EXPECT_LT(differing, dark / 8);
    }
}

TEST_P(RenderTest, FogHidesFarGeometryInTheFogColour) {
    struct Case {
        float start, end;
        bool hidden;
    };
    // The camera is about 5.6 from the origin and the box reaches at most 1.4 towards it, so no
    // part is nearer than 4.2. Fog complete at 2 hides it wholly, fog starting at 50 does not
    // touch it, and an end of 0 means no fog.
    for (const Case& c : {Case{1.0f, 2.0f, true}, Case{50.0f, 80.0f, false}, Case{0.0f, 0.0f, false}}) {
        Lighting light;
        light.fogColor = {0.7f, 0.7f, 0.65f};
        light.fogStart = c.start;
        light.fogEnd = c.end;
        DrawBox(light);
        const glm::u8vec4 centre = Capture().At(kWidth / 2, kHeight / 2);
        SCOPED_TRACE(c.end);
        EXPECT_EQ(Near(centre, ToBytes(glm::vec4(light.fogColor, 1.0f))), c.hidden);
        // Fogged or not, the box covers the centre; sky here would mean that it was not drawn.
        EXPECT_FALSE(Near(centre, ToBytes(kSky), 20));
    }
}

TEST_P(RenderTest, RenderTargetKeepsItsPictureUprightWhenDrawnAndRead) {
    RenderTarget target = RenderTarget::Create(window_->Gl(), 64, 64);
    ASSERT_TRUE(target.IsValid());
    // Red over blue, drawn into the texture.
    r2_->Begin({64, 64}, {64.0f, 64.0f}, &target);
    r2_->DrawRect({0, 0, 64, 32}, {1, 0, 0, 1});
    r2_->DrawRect({0, 32, 64, 32}, {0, 0, 1, 1});
    r2_->End();
    // GL counts framebuffer rows from the bottom, while drawing and Image count from the top. A
    // flip left out or done twice would swap red and blue here.
    const Image direct = Screenshot::Capture(window_->Gl(), Size(), &target);
    EXPECT_TRUE(Near(direct.At(32, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(direct.At(32, 56), {0, 0, 255, 255}));

    // The texture shown on screen (the minimap's path) keeps red on top.
    DrawBox();
    r2_->Begin(Size());
    r2_->DrawImage(target.Color(), {10, 10, 64, 64});
    r2_->End();
    const Image screen = Capture();
    // The target is drawn at (10, 10) in its own size, so (42, 18) shows its pixel (32, 8).
    EXPECT_TRUE(Near(screen.At(42, 18), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(screen.At(42, 66), {0, 0, 255, 255}));

    // A 3D pass into the target clears to the camera's sky and draws the box in its middle.
    camera_.SetPerspective(50.0f, 1.0f, 0.1f, 100.0f);
    DrawBox({}, &target);
    const Image minimap = Screenshot::Capture(window_->Gl(), Size(), &target);
    EXPECT_TRUE(Near(minimap.At(1, 1), ToBytes(kSky)));
    EXPECT_FALSE(Near(minimap.At(32, 32), ToBytes(kSky), 20));
}

TEST_P(RenderTest, FillAmountCropsBarsAndRings) {
    struct Case {
        Fill fill;
        glm::vec2 point;  // within the rectangle, 0..1 from the top-left
        bool filled;
    };
    // Horizontal fill grows from the left, vertical from the bottom and radial clockwise from the
    // top; reverse makes horizontal grow from the right and radial run anticlockwise. A quarter
    // ring therefore covers the upper right, three quarters also reach the lower left, and a
    // reversed quarter covers the upper left. Full ignores the amount.
    const Case cases[] = {
        {{FillMode::Horizontal, 0.25f, false}, {0.15f, 0.5f}, true},
        {{FillMode::Horizontal, 0.25f, false}, {0.40f, 0.5f}, false},
        {{FillMode::Horizontal, 0.25f, true}, {0.90f, 0.5f}, true},
        {{FillMode::Horizontal, 0.25f, true}, {0.15f, 0.5f}, false},
        {{FillMode::Vertical, 0.5f, false}, {0.5f, 0.8f}, true},
        {{FillMode::Vertical, 0.5f, false}, {0.5f, 0.2f}, false},
        {{FillMode::Radial, 0.25f, false}, {0.8f, 0.2f}, true},
        {{FillMode::Radial, 0.25f, false}, {0.2f, 0.2f}, false},
        {{FillMode::Radial, 0.25f, false}, {0.8f, 0.8f}, false},
        {{FillMode::Radial, 0.75f, false}, {0.2f, 0.8f}, true},
        {{FillMode::Radial, 0.75f, false}, {0.2f, 0.2f}, false},
        {{FillMode::Radial, 0.25f, true}, {0.2f, 0.2f}, true},
        {{FillMode::Radial, 0.0f, false}, {0.8f, 0.2f}, false},
        {{FillMode::Full, 0.0f, false}, {0.2f, 0.2f}, true},
    };
    // At 100 pixels wide, a horizontal 0.25 covers x 110 to 135: the point at 0.15 samples x 125,
    // inside, and 0.40 samples x 150, outside.
    const ScreenRect rect{110, 40, 100, 100};
    camera_.background = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const Case& c : cases) {
        r3_->Begin(camera_, {}, nullptr, Size());
        r3_->End();
        r2_->Begin(Size());
        r2_->DrawRect(rect, {1, 1, 1, 1}, 0.0f, c.fill);
        r2_->End();
        const Image image = Capture();
        const glm::u8vec4 p =
            image.At(int(rect.x + rect.width * c.point.x), int(rect.y + rect.height * c.point.y));
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(c.fill.mode) << " amount " << c.fill.amount << " reverse "
                     << c.fill.reverse << " at " << c.point.x << "," << c.point.y);
        EXPECT_EQ(IsWhite(p), c.filled);
    }
}

// A rounded panel covers its rectangle but for the four corners cut by arcs of its radius (the
// radius shrinks to half the shorter side): its area, every row and column through its middle, and
// the corners left clear.
TEST_P(RenderTest, RoundedPanelsCoverTheirRectangleButTheCorners) {
    struct Case {
        ScreenRect rect;
        float radius;
    };
    const Case cases[] = {
        {{40, 30, 200, 100}, 20.0f},  // wide
        {{120, 10, 60, 160}, 12.0f},  // tall
        {{30, 60, 240, 50}, 80.0f},   // a pill: the radius stops at half the height
        {{100, 50, 90, 90}, 45.0f},   // a disc
        {{20, 20, 280, 140}, 3.0f},   // nearly square corners
    };
    camera_.background = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const Case& c : cases) {
        r3_->Begin(camera_, {}, nullptr, Size());
        r3_->End();
        r2_->Begin(Size());
        r2_->DrawRect(c.rect, {1, 1, 1, 1}, c.radius);
        r2_->End();
        const Image image = Capture();
        SCOPED_TRACE(testing::Message()
                     << "panel " << c.rect.width << "x" << c.rect.height << " radius " << c.radius);
        const float r = std::min(c.radius, 0.5f * std::min(c.rect.width, c.rect.height));
        int area = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) area += IsWhite(image.At(x, y));
        const float expected = c.rect.width * c.rect.height - (4.0f - glm::pi<float>()) * r * r;
        EXPECT_NEAR(area, expected, expected * 0.02f + 2.0f * (c.rect.width + c.rect.height) * 0.05f);
        const int x0 = int(c.rect.x), y0 = int(c.rect.y), x1 = int(c.rect.x + c.rect.width) - 1,
                  y1 = int(c.rect.y + c.rect.height) - 1;
        const int midX = int(c.rect.x + c.rect.width * 0.5f), midY = int(c.rect.y + c.rect.height * 0.5f);
        for (int x = x0 + 1; x < x1; ++x) EXPECT_TRUE(IsWhite(image.At(x, midY))) << "middle row at x " << x;
        for (int y = y0 + 1; y < y1; ++y)
            EXPECT_TRUE(IsWhite(image.At(midX, y))) << "middle column at y " << y;
        if (r >= 4.0f) {
            for (const glm::ivec2 corner :
                 {glm::ivec2(x0, y0), glm::ivec2(x1, y0), glm::ivec2(x0, y1), glm::ivec2(x1, y1)}) {
                EXPECT_FALSE(IsWhite(image.At(corner.x, corner.y)))
                    << "corner " << corner.x << "," << corner.y;
            }
        }
    }
}

// Drawn far smaller than it is, a mipmapped picture shows the mean of its texels: its smaller
// levels exist (a texture missing them samples black) and follow an update.
TEST_P(RenderTest, AMipmappedPictureDrawnSmallShowsTheMeanOfItsTexels) {
    // 63 by 33 does not halve evenly, so the smaller levels are also tried with odd sizes.
    for (const glm::ivec2 size : {glm::ivec2(64, 64), glm::ivec2(63, 33)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        Image checker(size.x, size.y);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                checker.Set(x, y, (x + y) % 2 ? glm::u8vec4(255, 255, 255, 255) : glm::u8vec4(0, 0, 0, 255));
        Texture texture = Texture::FromImage(window_->Gl(), checker, TextureFilter::Mipmapped);
        ASSERT_TRUE(texture.IsValid());
        // Squeezes the whole picture into 3 by 3 pixels and reads the middle one. At 64 texels
        // across, each pixel covers about 21, so sampling the full-size level would see a few
        // texels instead of the mean of them all.
        const auto drawnSmall = [&] {
            r3_->Begin(camera_, {}, nullptr, Size());
            r3_->End();
            r2_->Begin(Size());
            r2_->DrawImage(texture, {100, 60, 3, 3});
            r2_->End();
            return Capture().At(101, 61);
        };
        EXPECT_TRUE(Near(drawnSmall(), {128, 128, 128, 255}, 24)) << int(drawnSmall().x);
        // If the update changed the largest level alone, the small picture would still come out
        // grey.
        ASSERT_TRUE(texture.Update(Image(size.x, size.y, {200, 40, 40, 255})));
        EXPECT_TRUE(Near(drawnSmall(), {200, 40, 40, 255}));
    }
}

// A font's coverage texture holds one byte a texel and reads as white ink with that alpha, at
// full size and from its smaller levels; coverage of the wrong size is refused.
TEST_P(RenderTest, ACoverageTextureDrawsWhiteInkWithItsCoverageAsAlpha) {
    constexpr int w = 64, h = 32;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) coverage[static_cast<size_t>(y) * w + x] = x < w / 2 ? 255 : 85;
    Texture texture = Texture::FromCoverage(window_->Gl(), w, h, coverage, TextureFilter::Mipmapped);
    ASSERT_TRUE(texture.IsValid());
    r3_->Begin(camera_, {}, nullptr, Size());
    r3_->End();
    r2_->Begin(Size());
    r2_->DrawImage(texture, {10, 10, w, h});
    r2_->DrawImage(texture, {200, 100, 1, 1});
    r2_->End();
    const Image shot = Capture();
    const glm::u8vec4 ground = shot.At(300, 170);
    const auto over = [&](float alpha) {
        return glm::u8vec4(glm::vec4(ground) + (glm::vec4(255.0f) - glm::vec4(ground)) * alpha + 0.5f);
    };
    EXPECT_TRUE(Near(shot.At(20, 20), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(shot.At(60, 20), over(85.0f / 255.0f), 4));
    EXPECT_TRUE(Near(shot.At(200, 100), over(170.0f / 255.0f), 8)) << "drawn small: the mean";

    LogCapture log;
    EXPECT_FALSE(Texture::FromCoverage(window_->Gl(), w, h + 1, coverage).IsValid());
    EXPECT_TRUE(log.ContainsError("coverage"));
}

TEST_P(RenderTest, HidingAndShowingTheWindowKeepsEveryResource) {
    TextStyle style;
    style.effect = TextEffect::Shadow;
    auto frame = [&] {
        DrawBox();
        r2_->Begin(Size());
        r2_->DrawText("Ready", {10, 10}, style);
        r2_->End();
        return Capture();
    };
    const Image before = frame();
    window_->Hide();
    EXPECT_FALSE(window_->IsVisible());
    window_->Show();
    EXPECT_TRUE(window_->IsVisible());
    EXPECT_TRUE(window_->TakeRedrawRequest());
    const Image after = frame();
    // Nothing is rebuilt between the two frames, so equal bytes show that the mesh, font texture
    // and shaders came through the hiding intact.
    EXPECT_EQ(before.rgba, after.rgba);
}

// Indices go to GL in 16 bits where every vertex can be reached that way: a box behind tens of
// thousands of unused vertices draws the same as the box alone, on either side of the limit.
TEST_P(RenderTest, AMeshDrawsTheSameWhateverHowManyVerticesComeBeforeItsTriangles) {
    DrawBox();
    const Image alone = Capture();
    for (const uint32_t unused : {65000u, 70000u}) {
        SCOPED_TRACE(unused);
        MeshData mesh = MeshBuilder::Box({1.6f, 1.6f, 1.6f}, glm::vec4(1.0f));
        const auto prepend = [&](auto& array, auto value) {
            if (!array.empty()) array.insert(array.begin(), unused, value);
        };
        prepend(mesh.positions, glm::vec3(0.0f, -500.0f, 0.0f));
        prepend(mesh.normals, glm::vec3(0.0f, 1.0f, 0.0f));
        prepend(mesh.colors, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
        prepend(mesh.uvs, glm::vec2(0.0f));
        for (uint32_t& i : mesh.indices) i += unused;
        const GpuMesh gpu = r3_->Upload(mesh);
        ASSERT_TRUE(gpu.IsValid());
        r3_->Begin(camera_, {}, nullptr, Size());
        r3_->Draw(gpu, glm::mat4(1.0f), kBoxTint);
        r3_->End();
        EXPECT_EQ(Capture().rgba, alone.rgba);
    }
}

TEST_P(RenderTest, MalformedMeshIsRefusedWithAnError) {
    MeshData mesh = MeshBuilder::Box({1, 1, 1}, glm::vec4(1.0f));
    // 999 lies past the box's vertices. Three indices are added so that the count stays a multiple
    // of three and the range check is the one that refuses the mesh.
    mesh.indices.push_back(999);
    mesh.indices.push_back(0);
    mesh.indices.push_back(1);
    LogCapture log;
    const GpuMesh gpu = r3_->Upload(mesh);
    EXPECT_FALSE(gpu.IsValid());
    EXPECT_TRUE(log.ContainsError("index out of range"));
    // Drawing the empty mesh is harmless.
    r3_->Begin(camera_, {}, nullptr, Size());
    r3_->Draw(gpu, glm::mat4(1.0f));
    r3_->End();
    // The refused mesh is skipped within the pass and not counted.
    EXPECT_EQ(r3_->PassStats().drawCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Flavours, RenderTest, ::testing::Values(GlApi::DesktopCore, GlApi::Es), ApiName);

}  // namespace
}  // namespace tw::test
