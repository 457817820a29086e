/*
 * Feeds hand-made SDL window events to an offscreen window and checks the visibility and redraw
 * request it keeps, then switches fullscreen on and back off. A redraw request is consumed by the
 * call that reads it, so the order of the checks matters.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "tests/gfx/OffscreenGl.h"

namespace tw::test {
namespace {

class WindowTest : public OffscreenGl {
  protected:
    bool Send(Uint8 what, uint32_t windowId = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // Zero stands for the fixture's own window; SDL gives no window that id.
        e.window.windowID = windowId ? windowId : window_->Id();
        e.window.event = what;
        return window_->HandleEvent(e);
    }
};

TEST_P(WindowTest, WindowEventsDecideWhetherToDrawAndAskForARedraw) {
    // Drops a request still pending from setup, so that the ones read below come from the events
    // sent here.
    window_->TakeRedrawRequest();
    EXPECT_FALSE(Send(SDL_WINDOWEVENT_HIDDEN, window_->Id() + 1000));  // someone else's window
    EXPECT_TRUE(Send(SDL_WINDOWEVENT_SHOWN));
    EXPECT_TRUE(window_->IsVisible());
    EXPECT_TRUE(window_->TakeRedrawRequest());
    EXPECT_FALSE(window_->TakeRedrawRequest());

    Send(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(window_->IsVisible());
    Send(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(window_->IsVisible());
    EXPECT_TRUE(window_->TakeRedrawRequest());

    Send(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_FALSE(window_->IsVisible());
    Send(SDL_WINDOWEVENT_SIZE_CHANGED);
    EXPECT_TRUE(window_->TakeRedrawRequest());
}

TEST_P(WindowTest, FullscreenTogglesOnAndOff) {
    ASSERT_FALSE(window_->IsFullscreen());
    ASSERT_TRUE(window_->ToggleFullscreen());
    EXPECT_TRUE(window_->IsFullscreen());
    ASSERT_TRUE(window_->ToggleFullscreen());
    EXPECT_FALSE(window_->IsFullscreen());
    EXPECT_EQ(window_->DrawableSize(), glm::ivec2(kWidth, kHeight));
}

INSTANTIATE_TEST_SUITE_P(Flavours, WindowTest, ::testing::Values(GlApi::DesktopCore, GlApi::Es), ApiName);

}  // namespace
}  // namespace tw::test
