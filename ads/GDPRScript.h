#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"

namespace sdk::ads {
class ConsentForm;
struct FormError;
}  // namespace sdk::ads

// Asks the network's consent service whether the player must be asked about personalised ads and,
// while the answer is still wanted, shows its form. Every answer of the service is carried to the
// main thread and reaches this component only while it is alive. Until the flow has ended
// (answered, not required, or failed) the ad controller holds back its start-up.
class GDPRScript : public tw::Component {
  public:
    enum class Stage { Idle, Updating, Loading, Showing, Done };

    // The hashed id of the one test device that sees the form as if in the European Economic Area.
    static constexpr const char* kTestDeviceHashedId = "6E0F3C7A2B9D41E8A5C2F0D9B7E61A43";
    std::string testDeviceHashedId = kTestDeviceHashedId;

    std::shared_ptr<sdk::ads::ConsentForm> _consentForm;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    Stage stage() const { return stage_; }
    // True while some consent flow of this run has not ended; the ad controller waits for it.
    static bool FlowPending();
    // Forms shown in this run while the status was still "required".
    static int FormsShown();
    static void Reset();

  private:
    void OnConsentInfoUpdated(std::optional<sdk::ads::FormError> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<sdk::ads::ConsentForm> form,
                           std::optional<sdk::ads::FormError> error);
    void OnShowForm(std::optional<sdk::ads::FormError> error);
    void End();

    Stage stage_ = Stage::Idle;
    bool counted_ = false;
};
