/*
 * Builds the view and projection matrices, forcing lens values into a range that gives a usable
 * projection.
 */
#include "engine/gfx/Camera3D.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace tw {

void Camera3D::LookAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up) {
    view = glm::lookAt(eye, target, up);
}

void Camera3D::SetPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    const float fov = glm::radians(std::clamp(fovYDegrees, 1.0f, 179.0f));
    const float safeAspect = aspect > 1e-4f ? aspect : 1.0f;
    const float safeNear = std::max(nearPlane, 1e-4f);
    // Keeps far beyond near, since equal planes would divide by zero in the projection.
    const float safeFar = std::max(farPlane, safeNear * 1.001f);
    projection = glm::perspective(fov, safeAspect, safeNear, safeFar);
}

glm::vec3 Camera3D::Position() const {
    // The inverse view maps camera space to world space, so its fourth column is the eye.
    return glm::vec3(glm::inverse(view)[3]);
}

}  // namespace tw
