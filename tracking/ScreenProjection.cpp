/*
 * Maps world points to screen pixels, with x from the left, y from the top and z as the distance
 * in front of the camera. Of() keeps a single projection for all callers and replaces it in place
 * when the camera, pose, lens or screen size differs. Use the returned reference before the next
 * such call or Reset().
 */
#include "tracking/ScreenProjection.h"

#include <bit>
#include <optional>

#include "engine/GameObject.h"
#include "engine/ResetRegistry.h"
#include "engine/render/Camera.h"

namespace {
// What the kept projection was made from.
struct Key {
    const tw::Camera* camera = nullptr;
    unsigned long long pose = 0;  // the camera's world stamp
    float fieldOfView = 0, nearClip = 0, farClip = 0, orthographicSize = 0;
    bool orthographic = false;
    float w = 0, h = 0;
    // Bit for bit: -0 and 0 (or two NaNs) make different matrices or the same ones.
    bool operator==(const Key& o) const {
        auto same = [](float a, float b) { return std::bit_cast<unsigned>(a) == std::bit_cast<unsigned>(b); };
        return camera == o.camera && pose == o.pose && same(fieldOfView, o.fieldOfView) &&
               same(nearClip, o.nearClip) && same(farClip, o.farClip) &&
               same(orthographicSize, o.orthographicSize) && orthographic == o.orthographic && same(w, o.w) &&
               same(h, o.h);
    }
};
// Means something only while g_kept holds a value. With one slot, alternating between two cameras
// rebuilds on every call.
Key g_key;
std::optional<ScreenProjection> g_kept;
}  // namespace

// A height of zero or less gives an aspect of 1 instead of a division by zero.
ScreenProjection::ScreenProjection(const tw::Camera& camera, float w, float h)
    : view_(camera.ViewMatrix()), projection_(camera.ProjectionMatrix(h > 0 ? w / h : 1.0f)), w_(w), h_(h) {}

glm::vec3 ScreenProjection::operator()(const glm::vec3& world) const {
    const glm::vec4 view = view_ * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection_ * view;
    // The camera looks along negative z in view space, so points ahead come out positive.
    const float ahead = -view.z;
    // No division is possible here; the negative z makes HealthBarFollow treat the point as behind
    // the camera.
    if (clip.w == 0.0f) return glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // On a 1920 by 1080 screen, ndc (0.5, 0.5) gives x = 0.75 * 1920 = 1440 and y = 0.25 * 1080 =
    // 270.
    return {(ndc.x * 0.5f + 0.5f) * w_, (1.0f - (ndc.y * 0.5f + 0.5f)) * h_, ahead};
}

const ScreenProjection& ScreenProjection::Of(const tw::Camera& camera, float w, float h) {
    const Key key{&camera,
                  camera.transform().WorldStamp(),
                  camera.fieldOfView,
                  camera.nearClip,
                  camera.farClip,
                  camera.orthographicSize,
                  camera.orthographic,
                  w,
                  h};
    if (!g_kept || !(key == g_key)) {
        g_kept.emplace(camera, w, h);
        g_key = key;
    }
    return *g_kept;
}

void ScreenProjection::Reset() {
    g_kept.reset();
    g_key = Key{};
}

TW_REGISTER_RESET(ScreenProjection::Reset);
