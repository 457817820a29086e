// The menu follows the window's shape while it is open: turned upright it takes the upright
// layout at once, every button on the screen, apart from the others and big enough for a thumb;
// turned back it is exactly as it was. And what the keyboard alone does on the profile screen.
#include <map>

#include "FrontEndFixture.h"
#include "engine/Device.h"
#include "engine/PlayerPrefs.h"
#include "tests/render/LayoutCheck.h"

namespace {
std::map<std::string, tw::Rect> ButtonRects(tw::Scene& scene) {
    std::map<std::string, tw::Rect> out;
    for (tw::Button* b : MenuFocus::Pressable(scene)) out[b->gameObject().name] = b->ScreenRect();
    return out;
}
}  // namespace

TEST_F(FrontEnd, TurningTheWindowRelaysTheOpenMenuAndTurningBackRestoresIt) {
    tw::Device::SetScreenSize(1280, 720);
    OpenMenu();
    runner.StepFrames(2);
    const std::map<std::string, tw::Rect> landscape = ButtonRects(Scene());
    ASSERT_GE(landscape.size(), 10u);

    for (const layout::Size size :
         {layout::Size{720, 1280}, layout::Size{1080, 2400}, layout::Size{405, 720}}) {
        tw::Device::SetScreenSize(size.w, size.h);
        runner.StepFrames(2);
        const std::string shape = std::to_string(size.w) + "x" + std::to_string(size.h);
        std::vector<layout::Element> buttons;
        for (tw::Button* b : MenuFocus::Pressable(Scene())) {
            buttons.push_back({b->gameObject().name, b->ScreenRect(), &b->gameObject()});
            EXPECT_GE(std::min(b->ScreenRect().width, b->ScreenRect().height), 0.06f * size.w)
                << shape << ": " << b->gameObject().name;
        }
        EXPECT_EQ(buttons.size(), landscape.size()) << shape << ": every button is still there to press";
        for (const std::string& fault : layout::Faults(buttons)) ADD_FAILURE() << shape << ": " << fault;
    }

    tw::Device::SetScreenSize(1280, 720);
    runner.StepFrames(2);
    const std::map<std::string, tw::Rect> back = ButtonRects(Scene());
    ASSERT_EQ(back.size(), landscape.size());
    for (const auto& [name, r] : landscape) {
        const tw::Rect& now = back.at(name);
        EXPECT_TRUE(now.x == r.x && now.y == r.y && now.width == r.width && now.height == r.height) << name;
    }
}

// The player's name from the keyboard alone: the focus reaches the name field, Enter starts
// typing, the keys then go to the field only, and the Enter that ends the typing stores the name
// without starting the typing again.
TEST_F(FrontEnd, TheKeyboardAloneTypesAndStoresThePlayersName) {
    OpenMenu();
    ASSERT_TRUE(Tap("ProfileButton"));
    runner.StepFrames(2);
    MenuFocus* focus = Scene().FindObjectOfType<MenuFocus>();
    ASSERT_NE(focus, nullptr);
    for (int i = 0; i < 40 && !(focus->focused() && focus->focused()->gameObject().name == "UserFieldButton");
         ++i)
        PressKey(tw::KeyCode::Tab);
    ASSERT_TRUE(focus->focused() && focus->focused()->gameObject().name == "UserFieldButton");
    PressKey(tw::KeyCode::Return);
    tw::InputField* field = Object("UserField")->GetComponent<tw::InputField>();
    ASSERT_TRUE(field->focused());

    // Typing: the arrows and Tab move no focus.
    field->SetText("Ana");
    for (tw::KeyCode key : {tw::KeyCode::Tab, tw::KeyCode::Right, tw::KeyCode::Down}) PressKey(key);
    EXPECT_EQ(focus->focused()->gameObject().name, "UserFieldButton");
    // Enter ends the typing as the window's keyboard handling does: in the same frame as the key.
    tw::Input::FeedKey(tw::KeyCode::Return, true);
    field->EndEdit();
    runner.StepFrame();
    tw::Input::FeedKey(tw::KeyCode::Return, false);
    runner.StepFrames(2);
    EXPECT_FALSE(field->focused()) << "the Enter that ended the typing started it again";
    EXPECT_EQ(tw::PlayerPrefs::GetString("Username", ""), "Ana");
    EXPECT_EQ(TextOf("UserName"), "Ana");
}
