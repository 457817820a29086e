#pragma once
#include <glm/glm.hpp>

#include "engine/gfx/MeshData.h"

// The meshes of the moving things: kart parts (origin on the ground under the kart's middle,
// facing +z), pickups, the minimap markers and the finish celebration's smoke and graffiti.
class KartMeshes {
  public:
    KartMeshes() = delete;

    static constexpr float kFrontWheelRadius = 0.24f;
    static constexpr float kRearWheelRadius = 0.27f;
    static constexpr glm::vec3 kFrontLeft{-0.6f, kFrontWheelRadius, 0.68f};
    static constexpr glm::vec3 kRearLeft{-0.62f, kRearWheelRadius, -0.62f};
    // The middle of the steering wheel in the driver's hands.
    static constexpr glm::vec3 kSteeringWheel{0.0f, 0.5f, 0.2f};

    static tw::MeshData Body(const glm::vec3& colour);
    // The driver with the steering wheel in its hands.
    static tw::MeshData Driver(const glm::vec3& suit);
    // A wheel centred on its axle, which runs along x.
    static tw::MeshData Wheel(float radius, float width);
    static tw::MeshData Shadow();
    // Seen from above on the minimap: an arrow pointing the kart's way.
    static tw::MeshData Marker(const glm::vec3& colour, bool player);

    static tw::MeshData TimePickup();
    static tw::MeshData FuelCan();
    static tw::MeshData SmokePuff();
    static tw::MeshData Graffiti(int variant);
};
