#include "vehicle/Dashboard.h"

namespace tw {

Dashboard::Dashboard() {
    Bind("TimerDisplayStatus", &Dashboard::TimerDisplayStatus);
    Bind("SetTimer", &Dashboard::SetTimer);
    Bind("OutOfTimerCheck", &Dashboard::OutOfTimerCheck);
}
void Dashboard::TimerDisplayStatus(bool v) {
    if (timerObject) timerObject->SetActive(v);
}
void Dashboard::SetTimer(const std::string& s) {
    if (timerText) timerText->text = s;
}
void Dashboard::OutOfTimerCheck(bool OutOfTime) { outOfTime_ = OutOfTime; }
bool Dashboard::outOfTime() const { return outOfTime_; }
void Dashboard::Update() {}

}  // namespace tw
