/*
 * Turns the object about its own y axis first, then steps along its forward direction, with both
 * amounts scaled by the frame's delta time.
 */
#include "race/Player.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Input.h"
#include "engine/Time.h"

void Player::Update() {
    tw::Transform& t = transform();
    const float turn = tw::Input::GetAxis("Horizontal") * turningSpeed * tw::Time::deltaTime;
    t.localRotation = t.localRotation * glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0));
    const float move = tw::Input::GetAxis("Vertical") * movementSpeed * tw::Time::deltaTime;
    t.SetPosition(t.position() + t.forward() * move);
}
