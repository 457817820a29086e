/*
 * Turns level numbers into custom events with a single integer parameter, and sends the
 * application version as an event name of its own at start. The static handle picks the one live
 * copy: Awake claims it or destroys the newcomer, and Start, which relies on Awake having run,
 * sends only for the holder.
 */
#include "analytics/OwnAnalytics.h"

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/ResetRegistry.h"
#include "engine/Scene.h"
#include "sdk/analytics/AnalyticsService.h"

tw::Handle<OwnAnalytics> OwnAnalytics::instance;

namespace {
// For example, level_start(7) sends "Level_start" with start_index 7, widened to 64 bits.
void SendLevelEvent(const char* name, const char* parameter, int level) {
    sdk::AnalyticsService::CustomEvent(name, {{parameter, std::int64_t{level}}});
}
}  // namespace

OwnAnalytics::OwnAnalytics() {
    Bind("level_start", &OwnAnalytics::level_start);
    Bind("LevelComplete", &OwnAnalytics::LevelComplete);
    Bind("LevelFail", &OwnAnalytics::LevelFail);
}

void OwnAnalytics::Awake() {
    // The later copy takes its whole game object with it, other components included. If the
    // earlier holder is gone the handle gives null, and this copy takes its place.
    if (OwnAnalytics* live = instance.get(); live && live != this) {
        gameObject().scene().Destroy(&gameObject());
        return;
    }
    instance = HandleAs<OwnAnalytics>();
    gameObject().MarkDontDestroyOnLoad();
}

void OwnAnalytics::Start() {
    // A duplicate on its way out never announces the version a second time.
    if (instance.get() != this) return;
    sdk::AnalyticsService::CustomEvent(tw::Device::applicationVersion());
}

void OwnAnalytics::level_start(int _levelNUmber) {
    SendLevelEvent("Level_start", "start_index", _levelNUmber);
}

void OwnAnalytics::LevelComplete(int _levelNUmber) {
    SendLevelEvent("Level_complete", "complete_index", _levelNUmber);
}

void OwnAnalytics::LevelFail(int _levelNUmber) {
    SendLevelEvent("level_fail", "fail", _levelNUmber);
}

void OwnAnalytics::Reset() {
    // With the handle empty, the next copy to wake becomes the instance.
    instance.reset();
}

TW_REGISTER_RESET(OwnAnalytics::Reset);
