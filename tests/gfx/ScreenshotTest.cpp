/*
 * Draws a two-colour frame offscreen, captures it, writes it as a PNG and reads the file back
 * twice: as raw bytes for the signature and size, then through stb_image for the pixels. The red
 * band over the green area makes the row order visible, since a flipped picture would swap the
 * two. A second test checks that saves which cannot succeed return false and log a line each.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <stb_image.h>

#include "engine/Log.h"
#include "engine/gfx/FontAtlas.h"
#include "engine/gfx/Renderer2D.h"
#include "engine/gfx/Screenshot.h"
#include "tests/gfx/OffscreenGl.h"

namespace tw::test {
namespace {

class ScreenshotTest : public OffscreenGl {};

uint32_t BigEndian(const unsigned char* p) {
    // Each byte is widened before its shift; p[0] << 24 as a plain int would overflow from 0x80
    // up.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST_P(ScreenshotTest, PngHoldsTheFrameAtItsSizeTopRowFirst) {
    FontAtlas font;  // not built: the 2D pass needs no text here
    Renderer2D r2(window_->Context(), font);
    r2.Begin(Size());
    r2.DrawRect({0, 0, float(kWidth), 20}, {1, 0, 0, 1});
    r2.DrawRect({0, 20, float(kWidth), float(kHeight - 20)}, {0, 1, 0, 1});
    r2.End();
    const Image image = Screenshot::Capture(window_->Gl(), Size());
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tw_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(Screenshot::SavePng(image, path.string()));

    std::ifstream file(path, std::ios::binary);
    // A PNG opens with 8 signature bytes, then the IHDR chunk: length at 8, type at 12, width at
    // 16, height at 20, so 24 bytes suffice.
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_EQ(file.gcount(), 24);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(header, signature, 8), 0);
    EXPECT_EQ(std::memcmp(header + 12, "IHDR", 4), 0);
    EXPECT_EQ(BigEndian(header + 16), uint32_t(kWidth));
    EXPECT_EQ(BigEndian(header + 20), uint32_t(kHeight));

    int w = 0, h = 0, channels = 0;
    unsigned char* decoded = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded[0], 255);  // the red band is the top row
    EXPECT_EQ(decoded[1], 0);
    // First pixel of the last row, at the 4 bytes a pixel asked of stbi_load.
    const size_t bottom = (size_t(h - 1) * w) * 4;
    EXPECT_EQ(decoded[bottom], 0);
    EXPECT_EQ(decoded[bottom + 1], 255);
    EXPECT_EQ(decoded[bottom + 3], 255);
    stbi_image_free(decoded);
    std::filesystem::remove(path);
}

TEST(ScreenshotFile, UnwritablePathOrEmptyPictureFailsWithAnError) {
    LogCapture log;
    EXPECT_FALSE(Screenshot::SavePng(Image(4, 4), "/nonexistent-dir/shot.png"));
    EXPECT_FALSE(Screenshot::SavePng(Image(), "/tmp/empty.png"));
    EXPECT_EQ(log.Count("screenshot not written"), 2);
}

INSTANTIATE_TEST_SUITE_P(Flavours, ScreenshotTest, ::testing::Values(GlApi::DesktopCore, GlApi::Es), ApiName);

}  // namespace
}  // namespace tw::test
