#pragma once
// A race drawn into a window of each case's size: the case (the test's parameter) has `w` and `h`.
// Every case starts from a fresh race process state with the computer driving the player's kart.
#include <glm/glm.hpp>

#include "race/RaceOptions.h"
#include "tests/race/RaceTestSupport.h"
#include "tests/render/RenderFixture.h"

namespace rt {

template <class Case>
class RaceWindowTest : public RenderTest, public ::testing::WithParamInterface<Case> {
  protected:
    glm::ivec2 WindowSize() const override { return {this->GetParam().w, this->GetParam().h}; }
    void SetUp() override {
        RenderTest::SetUp();
        if (!window) return;
        ResetKeepingWindow(ResetRaceProcess);
        RaceOptions::autoplay = true;
    }
};

}  // namespace rt
