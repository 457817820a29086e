/*
 * Moves a fixed set of puffs through one looping cycle, each offset by its share of the loop, so a
 * steady column shows without creating or destroying objects.
 */
#include "scenes/SmokeCloud.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"

void SmokeCloud::Update() {
    age_ += tw::Time::deltaTime;
    const float count = static_cast<float>(puffs.size());
    for (size_t i = 0; i < puffs.size(); ++i) {
        tw::MeshRenderer* puff = puffs[i].get();
        if (!puff) continue;
        const float t = std::fmod(age_ / std::max(0.1f, cycleSeconds) + static_cast<float>(i) / count, 1.0f);
        tw::Transform& tr = puff->gameObject().transform;
        const float drift = static_cast<float>(i % 3) - 1.0f;
        tr.localPosition = glm::vec3(drift * 0.6f * t, 0.5f + riseMetres * t, (i % 2 ? 0.4f : -0.4f) * t);
        tr.localScale = glm::vec3(0.6f + 1.8f * t);
        // Alpha is zero at both ends of the cycle, so the jump from the top back to the bottom is
        // not seen.
        puff->tint.a = opacity * (1.0f - t) * std::min(1.0f, t * 6.0f);
    }
}
