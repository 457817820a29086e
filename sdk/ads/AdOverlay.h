#pragma once
#include <memory>

#include "engine/Component.h"

namespace tw {
inline namespace ui {
class Text;
}
class GameObject;
}  // namespace tw

namespace sdk::ads {

class FullScreenAd;

// A full-screen ad on screen: the test-ad picture, a countdown in real seconds (it runs while the
// game is paused) and a close button. It covers the screen so that no touch reaches the game,
// and silences the game's sound until it closes. The back key (Escape, a phone's back, a game
// controller's B) is the ad's while it is up: it closes the ad once the close button shows, as the
// button does, and does nothing before.
class AdOverlay : public tw::Component {
  public:
    std::shared_ptr<FullScreenAd> ad;
    double remaining = 5.0;
    tw::Handle<tw::Text> countdownText;
    tw::Handle<tw::GameObject> closeButton;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // What a player (or a script) can do: wait it out, jump to the end of the countdown, close.
    void Skip();
    void Close();
    bool countdownOver() const { return ended_; }
    bool closed() const { return closed_; }
    // The close button shows: the player may close the ad now.
    bool closable() const;

  private:
    void EndCountdown();
    bool ended_ = false;
    bool closed_ = false;
    bool pausedSound_ = false;
    bool soundWasPaused_ = false;
    double lifetime_ = 0.0;
};

}  // namespace sdk::ads
