#pragma once
#include <memory>

#include "engine/Component.h"

namespace sdk::ads {

class BannerView;
class FullScreenAd;
class AdOverlay;

// The network's own drawing in the game window: banners as rectangles in their corners, over the
// game's UI, and the modal overlay of a full-screen ad over everything. Lives on one object that
// survives scene loads; all of it runs on the main thread.
class AdLayer : public tw::Component {
  public:
    static constexpr int kBannerSortingOrder = 20000;
    static constexpr int kOverlaySortingOrder = 30000;

    static void Track(const std::shared_ptr<BannerView>& banner);
    static void OpenOverlay(const std::shared_ptr<FullScreenAd>& ad);
    // The full-screen ad on screen, or null. While one is up it takes all input.
    static AdOverlay* Overlay();
    static bool OverlayUp() { return Overlay() != nullptr; }
    // The widget object drawn for a banner (null while it is not on screen).
    static tw::GameObject* BannerObject(const BannerView& banner);

    // Makes the layer's object in the active scene if there is none yet.
    static void EnsureExists();
    // Real seconds since a full-screen ad last closed (very large when none has).
    static double SecondsSinceOverlayClosed();
    static void NoteOverlayClosed();

    void Update() override;
    static void Reset();
};

}  // namespace sdk::ads
