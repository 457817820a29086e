/*
 * Sets the camera's field of view every LateUpdate from the stored reference values, never from
 * its last result, so the widening can't build up.
 */
#include "frontend/KeepViewWidth.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/Device.h"
#include "engine/render/Camera.h"

float KeepViewWidth::FieldOfViewFor(float fieldOfView, float aspect, float width, float height) {
    if (width <= 0.0f || height <= 0.0f || width / height >= aspect) return fieldOfView;
    // At 60 degrees and 16:9, a 1080 by 1920 window gives about 123 degrees.
    const float half = std::tan(glm::radians(fieldOfView) * 0.5f) * aspect / (width / height);
    return std::min(150.0f, glm::degrees(2.0f * std::atan(half)));
}

void KeepViewWidth::LateUpdate() {
    if (tw::Camera* c = camera.get())
        c->fieldOfView = FieldOfViewFor(fieldOfView, aspect, static_cast<float>(tw::Device::screenWidth()),
                                        static_cast<float>(tw::Device::screenHeight()));
}
