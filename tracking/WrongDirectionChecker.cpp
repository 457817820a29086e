#include "tracking/WrongDirectionChecker.h"

#include <glm/glm.hpp>

#include "race/GameManager.h"
#include "tracking/CheckPointTriggered.h"

void WrongDirectionChecker::Start() {
    StartCoroutine(CheckDirection());
}

tw::Routine WrongDirectionChecker::CheckDirection() {
    while (true) {
        GameManager* gm = GameManager::Live();
        const CheckPointTriggered* counter = trigCheckPoint.get();
        if (!gm || !counter) co_return;
        const int next = counter->triggeredCheckPoint;
        // A finished kart's counter stays at the lap line: the warning keeps its last state.
        if (next < 0 || next >= static_cast<int>(gm->positionCheckPoints.size())) co_return;
        if (const tw::GameObject* checkpoint = gm->positionCheckPoints[next].get()) {
            // Where the kart faces, not where it moves: facing at right angles is not the wrong way.
            const glm::vec3 facing = transform().forward();
            const glm::vec3 toNext = checkpoint->transform.position() - transform().position();
            const bool wrongWay = glm::dot(facing, toNext) < 0.0f && GameManager::ModeNumber() == 1;
            if (tw::GameObject* warning = gm->wrongTurn.get()) warning->SetActive(wrongWay);
        }
        co_await tw::WaitForSeconds{timeWait};
    }
}
