/*
 * Sends each "Cars" object that enters the trigger back to a start position, flipping carHitCount
 * between 0 and 1 to alternate the target.
 */
#include "frontend/MainmenuAIStop.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

void MainmenuAIStop::OnTriggerEnter(tw::Collider& other) {
    if (!other.HasGameObject() || !other.gameObject().CompareTag("Cars")) return;
    tw::Rigidbody* body = other.gameObject().GetComponentInParent<tw::Rigidbody>();
    if (!body) {
        tw::Log::Error(Describe() + ": kart '" + other.gameObject().name + "' has no body to send back");
        return;
    }
    const bool third = carHitCount == 1;
    // The flip comes before the target lookup, so a missing start position uses up its turn and
    // the next kart tries the other one.
    carHitCount = third ? 0 : 1;
    tw::GameObject* target = (third ? car3StartPos : car1StartPos).get();
    if (!target) {
        tw::Log::Error(Describe() + std::string(": no ") + (third ? "car3StartPos" : "car1StartPos") +
                       " to send the kart to");
        return;
    }
    tw::Transform& kart = body->gameObject().transform;
    // Kinematic only while the transform is placed by hand; afterwards physics drives the body
    // again.
    body->SetKinematic(true);
    if (tw::GameObject* middle = car2StartPos.get()) kart.SetPosition(middle->transform.position());
    kart.SetPosition(target->transform.position());
    body->SetKinematic(false);
}
