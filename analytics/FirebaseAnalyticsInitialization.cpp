/*
 * Runs the analytics client's set-up as a chain: Start asks for the dependency check, its answer
 * arrives in OnDependencyCheck, and only an Available status leads on to InitializeFirebase. A
 * failed check sets a flag that turns LogEvent into a no-op for this component.
 */
#include "analytics/FirebaseAnalyticsInitialization.h"

#include <exception>

#include "engine/Log.h"

FirebaseAnalyticsInitialization::FirebaseAnalyticsInitialization() {
    Bind("LogEvent", &FirebaseAnalyticsInitialization::LogEvent);
}

void FirebaseAnalyticsInitialization::Start() {
    // The continuation may come after this component has gone with its scene.
    auto self = HandleAs<FirebaseAnalyticsInitialization>();
    // The callback captures a handle rather than this, so an answer that arrives after the
    // component is gone finds null and does nothing.
    sdk::AnalyticsClient::CheckAndFixDependenciesAsync([self](sdk::DependencyStatus status) {
        if (FirebaseAnalyticsInitialization* live = self.get()) live->OnDependencyCheck(status);
    });
}

void FirebaseAnalyticsInitialization::OnDependencyCheck(sdk::DependencyStatus status) {
    dependencyStatus = status;
    if (status == sdk::DependencyStatus::Available) {
        InitializeFirebase();
        return;
    }
    checkFailed_ = true;
    tw::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                   sdk::DependencyStatusName(status));
}

void FirebaseAnalyticsInitialization::InitializeFirebase() {
    tw::Log::Info("Enabling data collection.");
    sdk::AnalyticsClient::SetAnalyticsCollectionEnabled(true);
    tw::Log::Info("Set user properties.");
    sdk::AnalyticsClient::SetUserProperty(sdk::AnalyticsClient::kUserPropertySignUpMethod, "Google");
    // One id per install: a fixed id would merge every player into one.
    sdk::AnalyticsClient::SetUserId(sdk::AnalyticsClient::GetAppInstanceId());
    sdk::AnalyticsClient::SetSessionTimeoutDuration(std::chrono::minutes(30));
    // Set last, so true means every set-up call above has been made.
    firebaseInitialized = true;
}

void FirebaseAnalyticsInitialization::LogEvent(const std::string& _event) {
    // Only a failed check stops events here; while the answer is still pending the flag is false
    // and they go on to the client.
    if (checkFailed_) return;
    try {
        sdk::AnalyticsClient::LogEvent(_event);
        // Reached only if the client did not throw, so the log shows either the event name or the
        // issue line.
        tw::Log::Info(_event);
    } catch (const std::exception&) {
        tw::Log::Info("Analytic issue");
    }
}
