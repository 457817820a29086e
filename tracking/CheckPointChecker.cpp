#include "tracking/CheckPointChecker.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "race/GameManager.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointTriggered.h"
#include "vehicle/CarController.h"

void CheckPointChecker::OnTriggerEnter(tw::Collider& other) {
    tw::GameObject& hit = other.gameObject();
    const bool isPlayer = hit.CompareTag("Player");
    if (!isPlayer && !hit.CompareTag("Cars")) return;
    GameManager* gm = GameManager::Live();
    if (!gm) return;

    // Colliders may sit on child objects of the kart.
    auto* counter = hit.GetComponentInParent<CheckPointTriggered>();
    auto* stats = hit.GetComponentInParent<CarStats>();
    auto* car = hit.GetComponentInParent<tw::CarController>();
    if (!counter || !stats) {
        tw::Log::Error("Kart '" + hit.name + "' has no checkpoint counter or race record");
        return;
    }
    // A finished kart's place and time are final: rolling or being pushed back over the line, or a
    // second collider of the same kart, must not give it another place.
    if (stats->statusRaceCompleted) return;

    // Only the next checkpoint in order counts, so driving backwards or cutting a corner earns nothing.
    if (checkPointNumber == counter->triggeredCheckPoint + 1) counter->triggeredCheckPoint = checkPointNumber;

    const int lapLine = static_cast<int>(gm->positionCheckPoints.size());
    if (checkPointNumber != lapLine) return;

    if (counter->triggeredCheckPoint == lapLine && stats->lapsCovered == gm->levelLaps - 1) {
        if (car) car->SetEnabled(false);
        stats->statusRaceCompleted = true;
        stats->totalTimeTaken = static_cast<int>(tw::Time::timeSinceLevelLoad);
        gm->vehicleCompletedRace += 1;
        stats->carCurrentPos = gm->vehicleCompletedRace;
        if (isPlayer) gm->GameWin();
        return;
    }
    if (counter->triggeredCheckPoint == lapLine) {
        stats->lapsCovered += 1;
        tw::Log::Info("lapscover:" + std::to_string(stats->lapsCovered));
        // The lap counter on the race screen is the player's own; any kart's lap brings the
        // pickups back.
        if (isPlayer)
            gm->OnLapCompleted(stats->lapsCovered);
        else
            gm->UpdateCollectable();
        counter->triggeredCheckPoint = 0;
    }
}
