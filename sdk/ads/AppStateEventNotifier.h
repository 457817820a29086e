#pragma once
#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// Tells when the game goes to the background and comes back. On the desktop the window being
// minimised or hidden is the background and its return the foreground; a mere change of focus is
// neither. Changes are reported on the network's worker thread.
class AppStateEventNotifier {
  public:
    static AdEvent<AppState>& AppStateChanged();
    // Called by the runner (main thread) when the window's visibility changes; repeats of the
    // state it is already in report nothing.
    static void SetWindowVisible(bool visible);
    static AppState Current();
    static void Reset();
};

}  // namespace sdk::ads
