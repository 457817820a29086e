/*
 * Defines the frame clock's static fields and restores them in Reset, which repeats the initial
 * values, so the two lists must be kept in step.
 */
#include "engine/Time.h"
#include "engine/ResetRegistry.h"

namespace tw {

float Time::deltaTime = 0.0f;
float Time::unscaledDeltaTime = 0.0f;
double Time::time = 0.0;
double Time::unscaledTime = 0.0;
double Time::timeSinceLevelLoad = 0.0;
// At the default 0.02, one second of game time holds 50 fixed steps.
float Time::fixedDeltaTime = Time::kDefaultFixedDeltaTime;
float Time::timeScale = 1.0f;
int64_t Time::frameCount = 0;
bool Time::inFixedStep = false;
float Time::fixedStepFraction = 0.0f;

void Time::Reset() {
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    time = 0.0;
    unscaledTime = 0.0;
    timeSinceLevelLoad = 0.0;
    fixedDeltaTime = kDefaultFixedDeltaTime;
    timeScale = 1.0f;
    frameCount = 0;
    inFixedStep = false;
    fixedStepFraction = 0.0f;
}

TW_REGISTER_RESET(Time::Reset);

}  // namespace tw
