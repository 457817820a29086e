#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

// On a track's root: the country's sky, haze and light. It sets the scene's light and fog when the
// track wakes, and when it starts fits every camera of the scene to it: screen cameras get the sky
// (fading into the haze), see as far as the haze and leave out minimap markers; map cameras clear
// to the ground and see the road and the markers but no scenery and no kart bodies. Gone with the track, it
// puts the defaults back.
class TrackAtmosphere : public tw::Component {
  public:
    glm::vec3 sky{0.5f, 0.7f, 0.9f};
    glm::vec3 fog{0.7f, 0.8f, 0.9f};
    glm::vec3 ground{0.4f, 0.6f, 0.3f};
    float fogStart = 90.0f;
    float fogEnd = 360.0f;
    int sceneryLayer = 1;
    int mapLayer = 2;
    int kartLayer = 3;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
