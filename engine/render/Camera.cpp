/*
 * Builds the camera's matrices, projects world points to pixels through them, and gives a mesh
 * renderer its private material copy on demand.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"

namespace tw {

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // The camera's own axes (right, up, forward) become view x, y and -z; scale is ignored.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The inverse leaves z positive ahead, so z is flipped: a point 5 units ahead gets z -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    if (orthographic)
        return glm::ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                          orthographicSize, nearClip, farClip);
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, float w, float h) const {
    const float aspect = h > 0 ? w / h : 1.0f;
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(aspect) * view;
    const float ahead = -view.z;
    // A point in a perspective camera's own plane has w 0; it is reported as behind.
    if (clip.w == 0.0f) return glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // NDC (0.5, 0.5) on an 800 by 600 screen gives x 600 and y 150, because pixel y grows
    // downwards.
    return {(ndc.x * 0.5f + 0.5f) * w, (1.0f - (ndc.y * 0.5f + 0.5f)) * h, ahead};
}

Material& MeshRenderer::material() {
    if (!HasOwnMaterial()) {
        // Assigning another sharedMaterial later makes the next call copy that one.
        instance_ = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
        sharedMaterial = instance_;
    }
    return *instance_;
}

}  // namespace tw
