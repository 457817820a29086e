#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace sdk::ads {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

struct FormError {
    int code = 0;
    std::string message;
};

// The consent service of the network: what it knows of the player's answer and whether a form can
// be shown. Completions arrive on the network's worker thread, like every other answer of it.
class ConsentInformation {
  public:
    static void Update(const ConsentRequestParameters& request,
                       std::function<void(std::optional<FormError>)> onComplete);
    static bool IsConsentFormAvailable();
    static ConsentStatus GetConsentStatus();
    // The last request the service was sent (for tests).
    static std::optional<ConsentRequestParameters> LastRequest();

    // Where the service keeps the player's answer between starts ("consent.json" in it); empty:
    // the answer lives only as long as the process.
    static void SetStorageDirectory(const std::string& dir);
    static std::string StorageFile();
    // The answer stored, if any: true for consent given, false for refused.
    static std::optional<bool> StoredAnswer();
    static void Reset();
};

class ConsentOverlay;

// One consent form. Shown as a modal overlay over the whole screen; its completion reports the
// player's leaving it (answered or dismissed).
class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
  public:
    static void Load(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onComplete);
    // Main thread. A form shows once; a second show, or a show while another form is up, reports
    // an error.
    void Show(std::function<void(std::optional<FormError>)> onDismissed);

    // The form on screen, or null.
    static ConsentOverlay* Overlay();

  private:
    friend class ConsentOverlay;
    void Finish(std::optional<FormError> error);
    bool shown_ = false;
    std::function<void(std::optional<FormError>)> onDismissed_;
};

// The drawn form: a backdrop that takes every touch, a title, a message and three buttons
// ("ConsentYesButton", "ConsentNoButton", "ConsentDismissButton"). The back key (Escape, a phone's
// back, a game controller's B) is the form's while it is up: it dismisses the form as the close
// button does.
class ConsentOverlay : public tw::Component {
  public:
    static constexpr int kSortingOrder = 30100;
    std::shared_ptr<ConsentForm> form;

    // What a player (or a script) can do.
    void Answer(bool consent);
    void Dismiss();
    bool closed() const { return closed_; }
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void Leave();
    bool closed_ = false;
};

}  // namespace sdk::ads
