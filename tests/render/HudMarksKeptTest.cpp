// What the race HUD keeps between frames to place the kart marks: the panels' rectangles, which
// follow any change within a few frames (a change of what is shown at once), and the camera's
// projection, which is always what the camera itself gives, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "scenes/HudPanelRects.h"
#include "scenes/RaceHudLayout.h"
#include "tracking/HealthBarFollow.h"
#include "tracking/ScreenProjection.h"

namespace {

// Compares the floats as bits, because == would take -0 and 0 for equal and a NaN for different
// from itself. The order of the rectangles counts too.
bool SameBits(const std::vector<tw::Rect>& a, const std::vector<tw::Rect>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (auto [x, y] : {std::pair{a[i].x, b[i].x},
                            {a[i].y, b[i].y},
                            {a[i].width, b[i].width},
                            {a[i].height, b[i].height}})
            if (std::bit_cast<unsigned>(x) != std::bit_cast<unsigned>(y)) return false;
    return true;
}

// One canvas with a panel holding plain, nested, switched-off and bar widgets, so that a test has
// something of each kind to change.
class KeptPanelRects : public ::testing::Test {
  protected:
    void SetUp() override {
        tw::Engine::Reset();
        tw::Device::SetScreenSize(1280, 720);
        // The builder runs when the scene is loaded, not here, and fills in the fixture's
        // pointers; they stay null until LoadSceneNow below.
        tw::SceneManager::Register("Hud", [this](tw::Scene& s) {
            tw::GameObject* root = s.CreateObject("Canvas");
            canvas = root->AddComponent<tw::Canvas>();
            canvas->matchShorterSide = true;
            panel = s.CreateObject("Panel", root);
            auto* holder = panel->AddComponent<tw::Image>();
            holder->Stretch();
            holder->color.a = 0.0f;  // a clear holder over the whole screen
            box = Picture(s, panel, "Box", {0, 0}, {200, 80});
            inner = Picture(s, &box->gameObject(), "Inner", {10, 0}, {50, 20});
            other = Picture(s, panel, "Other", {300, 100}, {120, 120});
            hidden = Picture(s, panel, "Hidden", {-300, 100}, {90, 40});
            hidden->gameObject().SetActive(false);
            // The bar carries HealthBarFollow and has a child of its own, so the panel holds a
            // whole subtree that travels with a kart.
            tw::GameObject* bar = Picture(s, panel, "Bar", {0, 200}, {90, 12})->gameObject().handle().get();
            bar->AddComponent<HealthBarFollow>();
            Picture(s, bar, "Fill", {0, 0}, {90, 12});
        });
        tw::SceneManager::LoadSceneNow("Hud");
        scene = tw::SceneManager::ActiveScene();
    }
    void TearDown() override { tw::Engine::Reset(); }

    // The returned pointer is only borrowed: the scene owns the widget.
    static tw::Image* Picture(tw::Scene& s, tw::GameObject* parent, const std::string& name, glm::vec2 at,
                              glm::vec2 size) {
        auto* image = s.CreateObject(name, parent)->AddComponent<tw::Image>();
        image->anchoredPosition = at;
        image->sizeDelta = size;
        return image;
    }

    // Plain pointers into the scene, good only while their objects live. The "destroyed" case ends
    // the object behind hidden, so no later case may use it.
    tw::Scene* scene = nullptr;
    tw::Canvas* canvas = nullptr;
    tw::GameObject* panel = nullptr;
    tw::Image *box = nullptr, *inner = nullptr, *other = nullptr, *hidden = nullptr;
    tw::HeadlessRunner runner;
};

// Every kind of change a HUD meets, one after another on the same panel: each is seen (one walk)
// within kParts frames, a change of what is shown or carried in the first, after which the kept
// rectangles are a fresh walk's, bit for bit; frames in which nothing changed walk nothing.
TEST_F(KeptPanelRects, FollowEveryChangeWithinAFewFramesAndWhatIsShownAtOnce) {
    // The cases build on each other and their order matters: "bar no more" removes the component
    // that "becomes a bar" added, and "child shown" needs hidden before "destroyed" takes it away.
    const struct {
        const char* what;
        std::function<void()> change;
        // True demands that the very first call sees the change; false allows any of the kParts
        // calls.
        bool atOnce;
    } cases[] = {
        {"nothing", [] {}, false},
        {"moved", [&] { box->anchoredPosition.x += 0.25f; }, false},
        {"resized", [&] { other->sizeDelta.y = 40.0f; }, false},
        {"anchors", [&] { inner->anchorMax = glm::vec2(1.0f); }, false},
        {"pivot", [&] { other->pivot = glm::vec2(0.0f, 1.0f); }, false},
        {"zero size", [&] { inner->sizeDelta = glm::vec2(0.0f); }, false},
        {"-0 size", [&] { inner->sizeDelta.x = -0.0f; }, false},
        {"holder shown", [&] { panel->GetComponent<tw::Image>()->color.a = 0.5f; }, false},
        {"holder clear", [&] { panel->GetComponent<tw::Image>()->color.a = 0.01f; }, false},
        {"switched off", [&] { box->SetEnabled(false); }, false},
        {"switched on", [&] { box->SetEnabled(true); }, false},
        {"child shown", [&] { hidden->gameObject().SetActive(true); }, true},
        {"parent hidden", [&] { box->gameObject().SetActive(false); }, true},
        {"parent shown", [&] { box->gameObject().SetActive(true); }, true},
        {"child added",
         [&] {
             // The new picture hangs under other, so the later cases that turn other into a bar
             // and back carry a child along with it.
             Picture(*scene, &other->gameObject(), "New", {5, 5}, {30, 30});
         },
         true},
        {"widget added", [&] { other->gameObject().AddComponent<tw::Text>()->sizeDelta = glm::vec2(7.0f); },
         true},
        {"reparented", [&] { inner->gameObject().SetParent(&other->gameObject(), false); }, true},
        {"destroyed", [&] { scene->Destroy(&hidden->gameObject()); }, true},
        {"becomes a bar", [&] { other->gameObject().AddComponent<HealthBarFollow>(); }, true},
        {"bar no more", [&] { scene->Destroy(other->gameObject().GetComponent<HealthBarFollow>()); }, true},
        {"canvas reference", [&] { canvas->referenceResolution = glm::vec2(1000.0f, 800.0f); }, true},
        {"canvas rule", [&] { canvas->matchShorterSide = false; }, true},
        {"screen", [] { tw::Device::SetScreenSize(720, 1280); }, true},
        {"nothing again", [] {}, false},
    };
    // This first call fills the kept rectangles before the loop, which is why the opening
    // "nothing" case can already expect no walk.
    HudPanelRects kept;
    std::vector<tw::Rect> got;
    kept.AppendTo(*panel, got);
    for (const auto& c : cases) {
        c.change();
        runner.StepFrame();  // destruction waits for the end of a frame
        // A copy of what the last case ended with; the "nothing" cases compare it with a fresh
        // walk to show that the panel really stood still.
        std::vector<tw::Rect> fresh, before = got;
        HudPanelRects::Fresh(*panel, fresh);
        int walks = 0;
        bool first = false;
        // Each pass stands for one frame of the HUD asking for its rectangles. The engine is not
        // stepped in between, so the panel cannot change while the walks are counted.
        for (unsigned frame = 0; frame < HudPanelRects::kParts; ++frame) {
            // AppendTo adds to the end, so without the clear the rectangles of earlier passes
            // would pile up and the comparison would fail.
            got.clear();
            kept.AppendTo(*panel, got);
            // A call that did not reuse the kept rectangles counts as one walk. The sum must come
            // to exactly 1 for a change: 0 means it was missed, 2 that it was taken for new again.
            walks += !kept.reused();
            if (frame == 0) first = !kept.reused();
        }
        EXPECT_TRUE(SameBits(got, fresh)) << c.what;
        // Finding the word at position 0 is a prefix test, so it picks both "nothing" and "nothing
        // again".
        if (std::string(c.what).rfind("nothing", 0) == 0) {
            EXPECT_TRUE(SameBits(before, fresh)) << c.what;
            EXPECT_EQ(walks, 0) << c.what;
        } else {
            EXPECT_EQ(walks, 1) << c.what;
            if (c.atOnce) {
                EXPECT_TRUE(first) << c.what << " is seen in the first frame";
            }
        }
    }
    // A panel switched off has no rectangles; on again, they are as before.
    panel->SetActive(false);
    got.clear();
    kept.AppendTo(*panel, got);
    EXPECT_TRUE(got.empty());
    panel->SetActive(true);
    std::vector<tw::Rect> fresh;
    HudPanelRects::Fresh(*panel, fresh);
    // The check above proved got empty, so it needs no clear. There is a single call here: a panel
    // coming back must be right at once, without the few frames other changes are allowed.
    kept.AppendTo(*panel, got);
    EXPECT_TRUE(SameBits(got, fresh));
}

// Asks the camera and the kept projection for the same points after each change and compares the
// results bit for bit, so a rounding difference in the last place fails too.
TEST(KeptProjection, GivesWhatTheCameraGivesAndFollowsItsMoves) {
    tw::Engine::Reset();
    tw::SceneManager::Register("Eye",
                               [](tw::Scene& s) { s.CreateObject("Eye")->AddComponent<tw::Camera>(); });
    tw::SceneManager::LoadSceneNow("Eye");
    tw::Camera* camera = tw::SceneManager::ActiveScene()->FindObjectOfType<tw::Camera>();
    // The depths run from z -5 to 300 and include exactly 0, so points that are awkward to divide
    // by are compared as well as ordinary ones.
    const glm::vec3 points[] = {{0, 0, 10}, {3, -2, 40}, {-50, 8, 300},
                                {0, 1, 0},  {2, 2, -5},  {1e-3f, 0, 0.3f}};
    // Changes add up from case to case. "upright screen" leaves the camera alone and swaps only
    // width and height, so a projection kept by camera state alone would be caught.
    const struct {
        const char* what;
        std::function<void()> change;
        float w, h;
    } cases[] = {
        {"as made", [] {}, 1280, 720},
        {"moved",
         [&] {
             camera->transform().SetPosition({4, 3, -20});
         },
         1280, 720},
        {"turned", [&] { camera->transform().SetYawDegrees(37.0f); }, 1280, 720},
        {"wider", [&] { camera->fieldOfView = 71.5f; }, 1280, 720},
        {"nearer clip", [&] { camera->nearClip = 0.05f; }, 1280, 720},
        {"upright screen", [] {}, 720, 1280},
        {"flat", [&] { camera->orthographic = true; }, 720, 1280},
        {"flat, larger", [&] { camera->orthographicSize = 80.0f; }, 720, 1280},
        {"parent moved",
         [&] {
             // The move is written to the parent, not to the camera's own transform, so watching
             // only the camera's local values would miss it.
             tw::GameObject* rig = tw::SceneManager::ActiveScene()->CreateObject("Rig");
             camera->gameObject().SetParent(rig, false);
             rig->transform.localPosition = {0, 10, 0};
         },
         720, 1280},
    };
    for (const auto& c : cases) {
        c.change();
        for (const glm::vec3& p : points) {
            const glm::vec3 want = camera->WorldToScreenPoint(p, c.w, c.h);
            // Of is asked again for each point: the first call of a case follows a change, the
            // other five find the camera as it was, so both a renewed and a kept projection are
            // compared.
            const glm::vec3 got = ScreenProjection::Of(*camera, c.w, c.h)(p);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(std::bit_cast<unsigned>(got[i]), std::bit_cast<unsigned>(want[i]))
                    << c.what << " point " << p.x << "," << p.y << "," << p.z << " [" << i << "]";
        }
    }
    tw::Engine::Reset();
}

}  // namespace

// The cells the kart marks are tested in find exactly the overlaps a test against every taken
// rectangle finds: rectangles on cell edges, just touching, empty, inside-out, not finite, far
// off the screen or covering it, across frames that keep the HUD, change it and change the screen.
TEST(TakenMarkRects, FindExactlyTheOverlapsOfATestAgainstEveryRectangle) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    // Touching edges do not overlap: the first rectangle ends at x 128, where the second begins.
    // An empty one can: {70, 70, 0, 0} lies strictly inside the first, and the comparisons used
    // below count that as a touch.
    const std::vector<tw::Rect> odd = {
        {64, 64, 64, 64},        {128, 64, 10, 10},      {0, 0, 0, 0},       {70, 70, 0, 0},
        {100, 100, -30, 20},     {100, 100, 20, -30},    {nan, 10, 10, 10},  {10, 10, nan, 10},
        {inf, 0, 10, 10},        {0, 0, inf, 10},        {-inf, 0, inf, 10}, {-5e30f, 0, 1e31f, 5},
        {-4000, -4000, 10, 10},  {5000, 900, 30, 30},    {0, 0, 1280, 720},  {-0.0f, -0.0f, 1, 1},
        {1279.5f, 719.5f, 5, 5}, {63.99f, 0, 0.01f, 10}, {640, 0, 1, 720},   {0, 360, 1280, 1},
    };
    // A fixed seed makes each run draw the same rectangles, so a failing query number can be found
    // again. Unsigned arithmetic wraps without harm, and the shift drops the low bits, which
    // repeat soonest in such a generator.
    unsigned seed = 7;
    auto next = [&](float range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 100000u) / 100000.0f * range;
    };
    auto someRect = [&](float w, float h) {
        // One rectangle in five comes from the odd list. Taking 0.01 off its size keeps the index
        // in range: with 20 entries the largest draw is just under 19.99, which is cut to 19.
        if (next(1.0f) < 0.2f) return odd[static_cast<size_t>(next(static_cast<float>(odd.size()) - 0.01f))];
        // Positions reach a fifth of the screen past each edge, -256 to 1536 for a width of 1280.
        // Braces fix the order of the four draws from left to right, which keeps the sequence the
        // same everywhere.
        return tw::Rect{next(w * 1.4f) - w * 0.2f, next(h * 1.4f) - h * 0.2f, next(180.0f), next(40.0f)};
    };
    struct Frame {
        float w, h;
        bool newHud;
    };
    // Frames without a new HUD pass the same rectangles again, first on the same screen, later on
    // ones that are turned, much larger, of no size or not a number wide.
    const Frame frames[] = {{1280, 720, true},  {1280, 720, false},  {1280, 720, false}, {1280, 720, true},
                            {720, 1280, false}, {5000, 3000, false}, {0, 0, false},      {nan, 720, false}};
    RaceHudLayout::TakenRects taken;
    std::vector<tw::Rect> hud;
    int touched = 0, queries = 0;
    for (const Frame& f : frames) {
        if (f.newHud) {
            hud = odd;
            for (int i = 0; i < 12; ++i) hud.push_back(someRect(f.w, f.h));
        }
        // Begin starts a frame from the HUD alone, as the plain list below does; a mark left over
        // from the frame before would show as a touch the list does not have.
        taken.Begin(f.w, f.h, hud);
        std::vector<tw::Rect> all = hud;
        for (int i = 0; i < 300; ++i) {
            // Each frame first asks about the odd rectangles in order, then about drawn ones.
            const tw::Rect r =
                i < static_cast<int>(odd.size()) ? odd[static_cast<size_t>(i)] : someRect(f.w, f.h);
            bool expected = false;
            // The plain answer to compare with. Comparisons with NaN are false, so such a
            // rectangle touches nothing; {-inf, 0, inf, 10} is one of these, since its right edge
            // is -inf + inf.
            for (const tw::Rect& o : all)
                expected = expected || (r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height &&
                                        o.y < r.y + r.height);
            ASSERT_EQ(taken.Touches(r), expected) << "frame " << f.w << "x" << f.h << ", query " << i;
            touched += expected;
            ++queries;
            // Marks that are shown join the taken rectangles.
            if (!expected || i % 3 == 0) {
                // Both lists must get the same rectangle or they drift apart. Every third query
                // joins even when it touches, so taken rectangles also lie over one another.
                taken.Add(r);
                all.push_back(r);
            }
        }
    }
    // Both answers come up often enough for the comparison to mean something.
    EXPECT_GT(touched, queries / 10);
    // Eight frames of 300 queries make 2400, so the touches must number more than 240 and fewer
    // than 2160.
    EXPECT_LT(touched, queries - queries / 10);
}

// A health bar over a kart keeps each of its widgets' own alphas: a widget swapped for another (the
// bar keeping its number of widgets, the old one moved out of it) shows the new one's alpha.
TEST(KeptBarAlphas, FollowTheBarsWidgetsWhenOneIsSwappedForAnother) {
    tw::Engine::Reset();
    tw::Device::SetScreenSize(1280, 720);
    tw::Image *fill = nullptr, *swapped = nullptr;
    tw::GameObject* bar = nullptr;
    // The builder captures the locals by reference and sets fill and bar during the load, so
    // neither may be used before LoadSceneNow.
    tw::SceneManager::Register("Bars", [&](tw::Scene& s) {
        tw::GameObject* eye = s.CreateObject("Eye");
        auto* camera = eye->AddComponent<tw::Camera>();
        tw::GameObject* kart = s.CreateObject("Kart");
        kart->transform.localPosition = {0.0f, 0.0f, 12.0f};
        tw::GameObject* root = s.CreateObject("Canvas");
        root->AddComponent<tw::Canvas>();
        bar = s.CreateObject("Bar", root);
        auto* holder = bar->AddComponent<tw::Image>();
        holder->sizeDelta = {90, 12};
        auto* follow = bar->AddComponent<HealthBarFollow>();
        follow->target = kart->handle();
        follow->viewCamera = camera->HandleAs<tw::Camera>();
        fill = s.CreateObject("Fill", bar)->AddComponent<tw::Image>();
        // Differs from the 0.25 given to the replacement later, so that an alpha carried over from
        // the old widget can be told from the new one's own.
        fill->color.a = 0.5f;
        auto* layout = s.CreateObject("Layout")->AddComponent<RaceHudLayout>();
        layout->viewCamera = camera->HandleAs<tw::Camera>();
    });
    tw::SceneManager::LoadSceneNow("Bars");
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    tw::HeadlessRunner runner;
    // Lets the bar and the layout run with the first widget, so that there is something kept
    // before the swap.
    runner.StepFrames(3);
    ASSERT_EQ(fill->color.a, 0.5f);
    tw::GameObject* spare = scene.CreateObject("Spare");
    // The old widget leaves before the new one comes, with no frame between, so the bar is next
    // seen with two widgets as before. The new one has the same name too, so neither count nor
    // name gives the swap away.
    fill->gameObject().SetParent(spare);
    swapped = scene.CreateObject("Fill", bar)->AddComponent<tw::Image>();
    swapped->color.a = 0.25f;
    runner.StepFrames(3);
    // A kept alpha written back by place in the bar would make this 0.5.
    EXPECT_EQ(swapped->color.a, 0.25f);
    tw::Engine::Reset();
}
