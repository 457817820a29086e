// The garage camera keeps its width of view on any window: as wide or wider than the reference it
// is left alone, narrower it opens up vertically so the horizontal extent is the reference's.
#include <cmath>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "frontend/KeepViewWidth.h"

namespace {

float HalfWidthTan(float verticalFov, float w, float h) {
    return std::tan(glm::radians(verticalFov) * 0.5f) * w / h;
}

TEST(KeepViewWidth, TheHorizontalViewIsNeverNarrowerThanTheReferenceWindows) {
    const float fov = 42.0f, aspect = 16.0f / 9.0f;
    const float reference = HalfWidthTan(fov, 1280, 720);
    const struct {
        float w, h;
        bool opened;
    } windows[] = {{1280, 720, false}, {2340, 1080, false}, {1280, 400, false}, {1024, 768, true},
                   {800, 480, true},   {720, 1280, true},   {405, 720, true},   {0, 0, false}};
    for (const auto& win : windows) {
        const float got = KeepViewWidth::FieldOfViewFor(fov, aspect, win.w, win.h);
        if (!win.opened) {
            EXPECT_FLOAT_EQ(got, fov) << win.w << "x" << win.h;
            continue;
        }
        EXPECT_GT(got, fov) << win.w << "x" << win.h;
        EXPECT_NEAR(HalfWidthTan(got, win.w, win.h), reference, 1e-4f) << win.w << "x" << win.h;
    }
}

}  // namespace
