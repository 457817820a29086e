/*
 * Parks a suspending routine by noting in its promise which clock it waits on and the time to
 * reach, or the frame number in which it went to sleep.
 */
#include "engine/Routine.h"

#include "engine/Time.h"

namespace tw {

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::GameTime;
    h.promise().until = Time::time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealTime;
    h.promise().until = Time::unscaledTime + seconds;
}

void WaitForNextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::NextFrame;
    h.promise().frame = Time::frameCount;
}

}  // namespace tw
