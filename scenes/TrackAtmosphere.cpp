/*
 * Awake writes light and fog into the shared render settings, Start adjusts the cameras that exist
 * at that moment, and OnDestroy resets the settings but not the cameras. A camera created after
 * Start gets none of this.
 */
#include "scenes/TrackAtmosphere.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"

void TrackAtmosphere::Awake() {
    tw::Lighting& light = tw::RenderSettings::lighting();
    light.fogColor = fog;
    light.fogStart = fogStart;
    light.fogEnd = fogEnd;
    light.sunDirection = glm::vec3(-0.45f, -1.0f, -0.3f);
    light.sunColor = glm::vec3(0.78f, 0.76f, 0.7f);
    // Shadowed faces take some of the sky's colour, so they never go flat grey.
    light.ambientColor = glm::mix(glm::vec3(0.5f), sky, 0.35f);
}

void TrackAtmosphere::Start() {
    // Layer numbers become mask bits: with the defaults scenery is 2, map is 4 and karts are 8.
    const unsigned map = 1u << mapLayer, scenery = 1u << sceneryLayer, karts = 1u << kartLayer;
    for (tw::Camera* camera : gameObject().scene().FindObjectsOfType<tw::Camera>(true)) {
        if (camera->targetTexture.empty()) {
            camera->clearColor = glm::vec4(sky, 1.0f);
            camera->skyGradient = true;
            camera->cullingMask &= ~map;
            // Clipping 40 past the end of the fog means geometry is cut off only where the haze
            // already hides it.
            camera->farClip = fogEnd + 40.0f;
        } else {
            camera->clearColor = glm::vec4(ground * 0.8f, 1.0f);
            camera->cullingMask = (camera->cullingMask | map) & ~(scenery | karts);
        }
    }
}

void TrackAtmosphere::OnDestroy() {
    tw::RenderSettings::Reset();
}
