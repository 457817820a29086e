// The UI side of the scene renderer, looked at in the pixels: panels and fills, the looks of
// buttons, text placement and fitting, clipping, widget kinds the engine does not know, and the 3D
// labels over objects.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "tests/render/RenderFixture.h"

namespace {

using rt::Box;
using rt::Pixel;

// All three channels must pass 200, so white lettering counts while the cameras' dark grey (0.1 of
// 255, about 26) and half-covered glyph edges do not. Counts of it therefore ask for a minimum,
// not an exact area.
bool Bright(Pixel p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}
// Green and blue must stay under 60, which keeps white text and the grey background out of the
// count as well as other strong colours.
bool Reddish(Pixel p) {
    return p.r > 150 && p.g < 60 && p.b < 60;
}

// A game's own control the engine has never heard of.
class GameControl : public tw::Widget {};

// Tests build a scene through these helpers, draw it and count pixels in boxes given in the same
// units as the widgets.
class UiDrawing : public rt::RenderTest {
  protected:
    // A camera clearing to dark grey and a canvas whose units are the 320x180 window's pixels.
    tw::GameObject* Canvas(tw::Scene& s) {
        // The camera keeps its default place and heading, and the label test relies on that: an
        // object at z 10 is in front of it and one at z -10 is behind.
        auto* eye = s.CreateObject("Eye")->AddComponent<tw::Camera>();
        eye->clearColor = {0.1f, 0.1f, 0.1f, 1.0f};
        tw::GameObject* c = s.CreateObject("Canvas");
        c->AddComponent<tw::Canvas>()->referenceResolution = {320, 180};
        return c;
    }
    // Positions run from the parent's top left corner with y growing downwards. A child at {0, 70}
    // in a button at {210, 10} therefore lands at {210, 80} on screen, and the tests' boxes are
    // worked out that way.
    template <class W>
    W* Add(tw::Scene& s, tw::GameObject* parent, glm::vec2 pos, glm::vec2 size,
           const std::string& name = "W") {
        W* w = s.CreateObject(name, parent)->AddComponent<W>();
        w->SetAnchor({0, 0});
        w->anchoredPosition = pos;
        w->sizeDelta = size;
        return w;
    }
};

TEST_F(UiDrawing, PanelsAndFillsCoverWhatTheySay) {
    struct Case {
        tw::Image::FillMethod method;
        float amount;
        // Boxes stop a little short of the fill's edges, so a rounded or blended border pixel
        // cannot upset the exact counts. An empty box counts 0 and expects 0, which suits cases
        // with nothing to cover or nothing to leave bare.
        Box covered, uncovered;
    };
    // The image spans x 10 to 110 and y 10 to 50. Half a horizontal fill ends at x 60, so 12 to 48
    // is red and 64 to 108 is not. A quarter of a vertical fill is 10 high and rises from the
    // bottom, y 40 to 50, so 42 to 48 is red and 12 to 36 is not.
    const Case cases[] = {
        {tw::Image::FillMethod::None, 1.0f, {12, 12, 96, 36}, {0, 0, 0, 0}},
        {tw::Image::FillMethod::Horizontal, 0.5f, {12, 12, 36, 36}, {64, 12, 44, 36}},
        {tw::Image::FillMethod::Vertical, 0.25f, {12, 42, 96, 6}, {12, 12, 96, 24}},
        {tw::Image::FillMethod::Horizontal, 0.0f, {0, 0, 0, 0}, {12, 12, 96, 36}},
    };
    for (const Case& c : cases) {
        tw::Image* image = nullptr;
        tw::Scene& s = NewScene([&](tw::Scene& scene) {
            image = Add<tw::Image>(scene, Canvas(scene), {10, 10}, {100, 40});
            image->color = {1, 0, 0, 1};
            image->fillMethod = c.method;
            image->fillAmount = c.amount;
        });
        const tw::FramePixels f = Draw(s);
        const Box& in = c.covered;
        EXPECT_EQ(rt::Count(f, in, Reddish), in.w * in.h) << "fill " << c.amount;
        EXPECT_EQ(rt::Count(f, c.uncovered, Reddish), 0) << "fill " << c.amount;
        EXPECT_EQ(rt::Count(f, {120, 0, 200, 180}, Reddish), 0);
    }
}

TEST_F(UiDrawing, ButtonsLookPushedWhileHeldAndGreyWhileOff) {
    tw::Button* plain = nullptr;
    tw::Button* held = nullptr;
    tw::Button* off = nullptr;
    tw::Text* offCaption = nullptr;
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        tw::GameObject* c = Canvas(scene);
        plain = Add<tw::Button>(scene, c, {10, 10}, {90, 60});
        held = Add<tw::Button>(scene, c, {110, 10}, {90, 60});
        off = Add<tw::Button>(scene, c, {210, 10}, {90, 60});
        // One colour for all three, so any difference in the pixels comes from the button's state.
        for (tw::Button* b : {plain, held, off}) b->color = {0.2f, 0.4f, 1.0f, 1.0f};
        // The caption hangs below the button's face, which ends at y 70, so the face adds nothing
        // to the caption's pixel count.
        offCaption = Add<tw::Text>(scene, &off->gameObject(), {0, 70}, {90, 30}, "Caption");
        offCaption->text = "OFF";
    });
    // No release follows, so the button is still held when the frame is drawn.
    held->OnPointerDown({});
    off->interactable = false;
    const tw::FramePixels f = Draw(s);
    const Pixel a = rt::At(f, 55, 50), b = rt::At(f, 155, 50), c = rt::At(f, 255, 50);
    EXPECT_LT(b.b, a.b - 30) << "a held button is darker";
    // Distance between the strongest and weakest channel: 0 for a pure grey, 204 for the colour
    // set above (51, 102, 255). It measures lost colour apart from lost brightness.
    const auto spread = [](Pixel p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}); };
    EXPECT_LT(spread(c), spread(a) / 2) << "a button that is off loses its colour";
    // Its caption fades with it.
    EXPECT_EQ(rt::Count(f, {210, 80, 90, 30}, Bright), 0);
    // Switching the button back on shows that the caption was there all along, and that the zero
    // count came from the off state.
    off->interactable = true;
    EXPECT_GT(rt::Count(Draw(s), {210, 80, 90, 30}, Bright), 10);
}

TEST_F(UiDrawing, TextSitsWhereItsAlignmentSaysAndFitsItsRectangle) {
    struct Case {
        tw::TextAlign align;
        std::string text;
        Box inked, blank;
    };
    const Case cases[] = {
        {tw::TextAlign::Left, "IIII", {10, 40, 80, 40}, {160, 40, 150, 40}},
        {tw::TextAlign::Right, "IIII", {230, 40, 80, 40}, {10, 40, 150, 40}},
        {tw::TextAlign::Center, "II", {130, 40, 60, 40}, {10, 40, 100, 40}},
        // Far too long for the rectangle: shrunk to fit rather than spilling out of it.
        {tw::TextAlign::Center, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", {10, 40, 300, 40}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        tw::Scene& s = NewScene([&](tw::Scene& scene) {
            tw::Text* t = Add<tw::Text>(scene, Canvas(scene), {10, 40}, {300, 40});
            t->text = c.text;
            t->fontSize = 30.0f;
            t->alignment = c.align;
        });
        const tw::FramePixels f = Draw(s);
        EXPECT_GT(rt::Count(f, c.inked, Bright), 20) << c.text;
        EXPECT_EQ(rt::Count(f, c.blank, Bright), 0) << c.text;
        // The text rectangle covers y 40 to 80 and x 10 to 310. These strips above and below it,
        // and the side strips checked next, catch text that spills out when it should have been
        // shrunk.
        EXPECT_EQ(rt::Count(f, {0, 0, 320, 36}, Bright) + rt::Count(f, {0, 84, 320, 96}, Bright), 0)
            << c.text;
        EXPECT_EQ(rt::Count(f, {0, 0, 8, 180}, Bright) + rt::Count(f, {312, 0, 8, 180}, Bright), 0) << c.text;
    }
}

// Steps are regrouped to change texture less often; what is drawn later must still cover what
// was drawn before it.
TEST_F(UiDrawing, LaterWidgetsCoverEarlierOnesWhateverTheirKind) {
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        tw::GameObject* c = Canvas(scene);
        auto* under = Add<tw::Text>(scene, c, {10, 10}, {140, 50}, "Under");
        under->text = "WWWW";
        Add<tw::Image>(scene, c, {10, 10}, {140, 50}, "Cover")->color = {1, 0, 0, 1};
        Add<tw::Image>(scene, c, {170, 10}, {140, 50}, "Flag")->sprite = "Flag_INDIA";
        auto* over = Add<tw::Text>(scene, c, {170, 10}, {140, 50}, "Over");
        over->text = "WWWW";
        over->color = {0, 0, 0, 1};
        // Without an outline, the dark pixels counted over the flag have to come from the letters
        // themselves.
        over->outline = false;
        // Another flag and text further down, to be grouped with the ones above.
        Add<tw::Image>(scene, c, {170, 100}, {140, 50}, "Flag2")->sprite = "Flag_US";
        Add<tw::Text>(scene, c, {10, 100}, {140, 50}, "Free")->text = "WWWW";
    });
    const tw::FramePixels f = Draw(s);
    // The count must equal the panel's whole area, 7000 pixels, so a single letter pixel showing
    // through fails it.
    EXPECT_EQ(rt::Count(f, {10, 10, 140, 50}, Reddish), 140 * 50) << "the red panel hides the text under it";
    EXPECT_GT(rt::Count(f, {180, 15, 120, 40}, [](Pixel p) { return p.r < 40 && p.g < 40 && p.b < 40; }), 100)
        << "black letters over the flag";
    EXPECT_GT(rt::Count(f, {10, 100, 140, 50}, Bright), 50);
    EXPECT_GT(rt::Count(f, {170, 100, 140, 50}, Reddish), 200) << "the second flag's stripes";
}

TEST_F(UiDrawing, PicturesStayRightAsMoreOfThemFillTheAtlas) {
    // Big enough that four fill a row of the picture atlas, so the eight take two rows; the
    // first is drawn alone before the rest arrive.
    const Pixel colours[] = {{230, 30, 30},  {30, 230, 30},  {30, 30, 230}, {230, 230, 30},
                             {230, 30, 230}, {30, 230, 230}, {130, 70, 10}, {250, 250, 250}};
    constexpr int kCount = static_cast<int>(std::size(colours));
    constexpr int kSide = 200;
    // The process id in the name keeps test processes running side by side from writing into each
    // other's pictures.
    const auto dir = std::filesystem::temp_directory_path() / ("tw-atlas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (int i = 0; i < kCount; ++i) {
        std::vector<unsigned char> rgba;
        for (int p = 0; p < kSide * kSide; ++p)
            rgba.insert(rgba.end(),
                        {static_cast<unsigned char>(colours[i].r), static_cast<unsigned char>(colours[i].g),
                         static_cast<unsigned char>(colours[i].b), 255});
        const std::string file = (dir / ("Swatch" + std::to_string(i) + ".png")).string();
        ASSERT_TRUE(stbi_write_png(file.c_str(), kSide, kSide, 4, rgba.data(), kSide * 4));
    }
    renderer->SetSpriteDirectory(dir.string());
    tw::Image* swatches[kCount] = {};
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        tw::GameObject* c = Canvas(scene);
        for (int i = 0; i < kCount; ++i) {
            swatches[i] = Add<tw::Image>(scene, c, {10.0f + 38.0f * i, 10}, {30, 30}, "Swatch");
            swatches[i]->sprite = "Swatch" + std::to_string(i);
            // Only the first swatch is active for the first draw. The others join an atlas already
            // in use, which is where an earlier picture could be lost or moved.
            swatches[i]->gameObject().SetActive(i == 0);
        }
    });
    // Swatch i starts at x 10 + 38i and is 30 wide. The 14 pixel square checked sits 8 in from
    // each side, clear of scaled edges: for i = 7 the swatch is 276 to 306 and the square 284 to
    // 298.
    const auto shows = [&](const tw::FramePixels& f, int i) {
        const Pixel want = colours[i];
        return rt::Count(f, {18 + 38 * i, 18, 14, 14}, [&](Pixel p) { return rt::Near(p, want, 12); }) ==
               14 * 14;
    };
    EXPECT_TRUE(shows(Draw(s), 0));
    for (tw::Image* w : swatches) w->gameObject().SetActive(true);
    const tw::FramePixels f = Draw(s);
    // The files may go only after the second draw, since seven of the pictures are first shown
    // there.
    std::filesystem::remove_all(dir);
    for (int i = 0; i < kCount; ++i) EXPECT_TRUE(shows(f, i)) << "swatch " << i;
    // Two rows of pictures take a part of a page, and only that part is held.
    const std::size_t fullPage = 1024u * 1024u * 4u;
    EXPECT_GT(renderer->Memory().atlasCpuBytes, 0u);
    EXPECT_LT(renderer->Memory().atlasCpuBytes, fullPage);
}

TEST_F(UiDrawing, ScrollAreasAndMasksClipTheirContentAndBareContainersDrawNothing) {
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        tw::GameObject* c = Canvas(scene);
        auto* area = Add<tw::ScrollRect>(scene, c, {20, 20}, {100, 50}, "Area");
        // Content of 200 by 120 in an area of 100 by 50 would reach x 220 and y 140 if it were not
        // clipped; the boxes below and to the right of the area look for exactly that.
        auto* inner = Add<tw::Image>(scene, &area->gameObject(), {0, 0}, {200, 120}, "Content");
        inner->color = {1, 0, 0, 1};
        // A dark frame with a mask: a picture half out of it shows only inside it.
        auto* frame = Add<tw::Image>(scene, c, {20, 145}, {100, 30}, "Frame");
        // Dark blue is not counted as red, so the frame itself cannot pass for the picture inside
        // it.
        frame->color = {0, 0, 0.3f, 1};
        frame->gameObject().AddComponent<tw::RectMask>();
        // Starting 60 left of the frame, the picture spans x -40 to 60 on screen. The mask should
        // leave only 20 to 60, and the check takes 22 to 58.
        Add<tw::Image>(scene, &frame->gameObject(), {-60, 0}, {100, 30}, "Sliding")->color = {1, 0, 0, 1};
        Add<tw::Widget>(scene, c, {150, 20}, {100, 100}, "Holder");  // white, but only a rectangle
        Add<GameControl>(scene, c, {260, 120}, {50, 50}, "Control")->color = {1, 0, 0, 1};
    });
    const tw::FramePixels f = Draw(s);
    EXPECT_EQ(rt::Count(f, {22, 22, 96, 46}, Reddish), 96 * 46);
    EXPECT_EQ(rt::Count(f, {20, 75, 200, 60}, Reddish) + rt::Count(f, {125, 20, 90, 50}, Reddish), 0);
    EXPECT_EQ(rt::Count(f, {150, 20, 100, 100}, Bright), 0);
    EXPECT_EQ(rt::Count(f, {22, 147, 36, 26}, Reddish), 36 * 26) << "the picture inside its frame";
    EXPECT_EQ(rt::Count(f, {0, 140, 19, 40}, Reddish) + rt::Count(f, {62, 147, 56, 26}, Reddish), 0)
        << "nothing of it outside the frame";
    EXPECT_GT(rt::Count(f, {265, 125, 40, 40}, Reddish), 1000)
        << "a control of the game's own is a panel of its colour";
}

TEST_F(UiDrawing, LabelsFloatOverWhatTheyHangOnOnly) {
    tw::TextMesh* label = nullptr;
    tw::TextMesh* onCanvas = nullptr;
    tw::Scene& s = NewScene([&](tw::Scene& scene) {
        tw::GameObject* c = Canvas(scene);
        tw::GameObject* kart = scene.CreateObject("Kart");
        kart->transform.localPosition = {0, 0, 10};
        label = scene.CreateObject("Name", kart)->AddComponent<tw::TextMesh>();
        label->gameObject().transform.localPosition = {0, 1, 0};
        label->text = "WWW";
        label->characterSize = 0.4f;
        onCanvas = scene.CreateObject("Readout", c)->AddComponent<tw::TextMesh>();
        onCanvas->text = "WWWWWW";
    });
    tw::FramePixels f = Draw(s);
    // The label's world position is the kart's {0, 0, 10} plus its own {0, 1, 0}. Projecting it
    // with the scene's camera ties the drawn text to the same mapping the game uses.
    const glm::vec3 p = s.FindObjectOfType<tw::Camera>()->WorldToScreenPoint({0, 1, 10}, 320, 180);
    const Box around{static_cast<int>(p.x) - 40, static_cast<int>(p.y) - 20, 80, 40};
    EXPECT_GT(rt::Count(f, around, Bright), 20);
    // Equal counts for the whole frame and for the box mean that no bright pixel lies anywhere
    // else, so the canvas readout is not drawn as a floating label.
    EXPECT_EQ(rt::Count(f, {0, 0, 320, 180}, Bright), rt::Count(f, around, Bright))
        << "the label under the canvas is part of the UI, not of the world";
    EXPECT_EQ(renderer->LastFrame().labels, 1);
    // Moving the parent carries the label to {0, 1, -10}. Dividing by a negative depth would still
    // give a point on the screen, so the label has to be dropped for its depth, not for its
    // position.
    label->gameObject().parent()->transform.localPosition = {0, 0, -10};
    f = Draw(s);
    EXPECT_EQ(rt::Count(f, {0, 0, 320, 180}, Bright), 0) << "nothing of a label behind the camera";
}

}  // namespace
