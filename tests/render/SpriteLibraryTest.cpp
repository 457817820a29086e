// Pictures drawn from their names: every country's flag its own, stable made-up flags for other
// names, panels left to the UI, and a PNG in the sprite folder taking precedence.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <stb_image_write.h>

#include "engine/gfx/FontAtlas.h"
#include "engine/render/SpriteLibrary.h"

namespace {

using tw::SpriteLibrary;

// Packs the raw RGBA bytes into a string so that whole pictures can be compared, or kept in a set,
// in one operation. Width and height are not part of it, so two pictures with equal bytes but
// different shapes would compare equal.
std::string Signature(const tw::Image& i) {
    return std::string(i.rgba.begin(), i.rgba.end());
}

TEST(SpriteLibrary, FlagsAreTheirCountrysAndOtherNamesKeepTheirOwn) {
    std::set<std::string> seen;
    for (const char* name :
         {"Flag_INDIA", "Flag_THAILAND", "Flag_UAE", "Flag_SOUTHKOREA", "Flag_BRAZIL", "Flag_US", "Flag"}) {
        const tw::Image flag = SpriteLibrary::Draw(name, nullptr);
        ASSERT_FALSE(flag.Empty()) << name;
        // insert() reports false when the same bytes are already in the set, so each flag is
        // checked against those drawn before it, and the bare name Flag against the six countries.
        EXPECT_TRUE(seen.insert(Signature(flag)).second) << name << " looks like another flag";
    }
    // Spelling does not matter; the country does.
    EXPECT_EQ(Signature(SpriteLibrary::Draw("flag-india", nullptr)),
              Signature(SpriteLibrary::Draw("Flag_INDIA", nullptr)));
    // The word flag may come after the country, and trailing letters such as OPEN must not stop
    // the country from being recognised.
    EXPECT_EQ(Signature(SpriteLibrary::Draw("THAILANDOPEN_flag", nullptr)),
              Signature(SpriteLibrary::Draw("Flag_THAILAND", nullptr)));
    // India's flag: saffron over white over green.
    const tw::Image india = SpriteLibrary::Draw("Flag_INDIA", nullptr);
    // The samples lie five pixels in from the left, near the top, halfway down and near the
    // bottom. Low blue tells saffron from white in the top band, and high blue shows the white
    // one; for the bottom band it is enough that green beats red.
    EXPECT_GT(india.At(5, 5).r, 200);
    EXPECT_LT(india.At(5, 5).b, 100);
    EXPECT_GT(india.At(5, india.height / 2).b, 200);
    EXPECT_GT(india.At(5, india.height - 5).g, india.At(5, india.height - 5).r);
    // Any other flag name is drawn the same way every time, and differently from its neighbour.
    EXPECT_EQ(Signature(SpriteLibrary::Draw("flag_07", nullptr)),
              Signature(SpriteLibrary::Draw("flag_07", nullptr)));
    EXPECT_NE(Signature(SpriteLibrary::Draw("flag_07", nullptr)),
              Signature(SpriteLibrary::Draw("flag_08", nullptr)));
}

TEST(SpriteLibrary, KnownKindsAreDrawnAndEverythingElseIsAPanel) {
    tw::FontAtlas font;
    font.Build();
    for (const char* name : {"LightRed", "LightGreen", "LightGlow", "ArrowLeft", "ArrowRight", "PedalGas",
                             "PedalBrake", "Avatar3", "7", "Digit4", "EliminatedMark"}) {
        EXPECT_FALSE(SpriteLibrary::IsPanel(name)) << name;
        const tw::Image image = SpriteLibrary::Draw(name, &font);
        ASSERT_FALSE(image.Empty()) << name;
        int opaque = 0;
        // Starting at 3 and stepping by 4 reads just the alpha byte of each pixel, and each
        // comparison that holds adds 1. More than 50 such pixels means that something visible was
        // drawn, not merely that a buffer was allocated.
        for (size_t i = 3; i < image.rgba.size(); i += 4) opaque += image.rgba[i] > 128;
        EXPECT_GT(opaque, 50) << name << " is drawn";
    }
    EXPECT_NE(Signature(SpriteLibrary::Draw("ArrowLeft", nullptr)),
              Signature(SpriteLibrary::Draw("ArrowRight", nullptr)));
    EXPECT_NE(Signature(SpriteLibrary::Draw("3", &font)), Signature(SpriteLibrary::Draw("8", &font)));
    // Names that match no drawn kind, even one shaped like a path or one that is not valid UTF-8,
    // must count as panels. Load then has neither a file nor a drawing to give, so its image is
    // empty.
    for (const char* name : {"RowBack", "TimerBack", "", "../../etc/passwd", "\xff\xfe"}) {
        EXPECT_TRUE(SpriteLibrary::IsPanel(name)) << name;
        EXPECT_TRUE(SpriteLibrary::Load(name, "/nonexistent", &font).Empty()) << name;
    }
}

TEST(SpriteLibrary, APictureFileOfTheNameWins) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("tw-sprites-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const unsigned char magenta[4 * 4 * 4] = {255, 0,   255, 255, 255, 0,   255, 255, 255, 0,   255, 255, 255,
                                              0,   255, 255, 255, 0,   255, 255, 255, 0,   255, 255, 255, 0,
                                              255, 255, 255, 0,   255, 255, 255, 0,   255, 255, 255, 0,   255,
                                              255, 255, 0,   255, 255, 255, 0,   255, 255, 255, 0,   255, 255,
                                              255, 0,   255, 255, 255, 0,   255, 255, 255, 0,   255, 255};
    // The last argument is the row stride in bytes: 4 pixels of 4 channels make 16.
    ASSERT_TRUE(stbi_write_png((dir / "Flag_INDIA.png").c_str(), 4, 4, 4, magenta, 16));
    ASSERT_TRUE(stbi_write_png((dir / "RowBack.png").c_str(), 4, 4, 4, magenta, 16));
    {
        // The file exists and opens but does not decode as a picture. It is closed before Load
        // runs, so the buffered text has reached the disk by then.
        std::FILE* junk = std::fopen((dir / "LightRed.png").c_str(), "wb");
        std::fputs("not a picture", junk);
        std::fclose(junk);
    }
    const tw::Image flag = SpriteLibrary::Load("Flag_INDIA", dir.string(), nullptr);
    EXPECT_EQ(flag.width, 4);
    EXPECT_EQ(flag.At(1, 1), glm::u8vec4(255, 0, 255, 255));
    EXPECT_EQ(SpriteLibrary::Load("RowBack", dir.string(), nullptr).width, 4)
        << "a file turns a panel name into a picture";
    // An unreadable file falls back to the drawn picture.
    EXPECT_EQ(Signature(SpriteLibrary::Load("LightRed", dir.string(), nullptr)),
              Signature(SpriteLibrary::Draw("LightRed", nullptr)));
    std::filesystem::remove_all(dir);
}

}  // namespace
