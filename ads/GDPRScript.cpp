#include "ads/GDPRScript.h"

#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "sdk/ads/Consent.h"
#include "sdk/ads/MobileAds.h"

namespace {

// A form dismissed while the answer is still wanted is offered once more in a run, not again and
// again: the player can always leave it.
constexpr int kMostFormsPerRun = 2;

struct State {
    int pendingFlows = 0;
    int formsShown = 0;
};
State g;

// Wraps a member of the script as a service callback: whatever thread the service answers on,
// the member runs on the main thread, and only if the component is still there.
template <class... Args>
std::function<void(Args...)> OnMain(tw::Handle<GDPRScript> handle, void (GDPRScript::*member)(Args...)) {
    return [handle, member](Args... args) {
        sdk::ads::MobileAdsEventExecutor::ExecuteInUpdate([handle, member, args...]() mutable {
            if (GDPRScript* self = handle.get()) (self->*member)(std::move(args)...);
        });
    };
}

}  // namespace

void GDPRScript::Awake() {
    // Counted from the moment the component exists, so a controller starting in the same frame
    // already waits.
    counted_ = true;
    ++g.pendingFlows;
}

void GDPRScript::Start() {
    sdk::ads::ConsentDebugSettings debug;
    debug.debugGeography = sdk::ads::DebugGeography::EEA;
    debug.testDeviceHashedIds = {testDeviceHashedId};
    sdk::ads::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.debugSettings = debug;
    stage_ = Stage::Updating;
    sdk::ads::ConsentInformation::Update(request,
                                         OnMain(HandleAs<GDPRScript>(), &GDPRScript::OnConsentInfoUpdated));
}

void GDPRScript::OnDestroy() {
    End();
}

void GDPRScript::OnConsentInfoUpdated(std::optional<sdk::ads::FormError> error) {
    if (error) {
        tw::Log::Error("Consent information update failed: " + error->message);
        return End();
    }
    if (!sdk::ads::ConsentInformation::IsConsentFormAvailable()) return End();
    LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    stage_ = Stage::Loading;
    sdk::ads::ConsentForm::Load(OnMain(HandleAs<GDPRScript>(), &GDPRScript::OnLoadConsentForm));
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<sdk::ads::ConsentForm> form,
                                   std::optional<sdk::ads::FormError> error) {
    if (error) {
        tw::Log::Error("Consent form failed to load: " + error->message);
        return End();
    }
    _consentForm = std::move(form);
    if (sdk::ads::ConsentInformation::GetConsentStatus() != sdk::ads::ConsentStatus::Required) return End();
    if (g.formsShown >= kMostFormsPerRun) {
        tw::Log::Info("Consent form dismissed again; it is not shown any more in this run.");
        return End();
    }
    ++g.formsShown;
    stage_ = Stage::Showing;
    _consentForm->Show(OnMain(HandleAs<GDPRScript>(), &GDPRScript::OnShowForm));
}

void GDPRScript::OnShowForm(std::optional<sdk::ads::FormError> error) {
    if (error) {
        tw::Log::Error("Consent form failed to show: " + error->message);
        return End();
    }
    LoadConsentForm();
}

void GDPRScript::End() {
    stage_ = Stage::Done;
    if (!counted_) return;
    counted_ = false;
    if (g.pendingFlows > 0) --g.pendingFlows;
}

bool GDPRScript::FlowPending() {
    return g.pendingFlows > 0;
}

int GDPRScript::FormsShown() {
    return g.formsShown;
}

void GDPRScript::Reset() {
    g = State{};
}

TW_REGISTER_RESET(GDPRScript::Reset);
