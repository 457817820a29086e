#pragma once
#include <string>

#include "engine/Component.h"
#include "sdk/analytics/AnalyticsClient.h"

// Starts the analytics client when the scene starts: checks its dependencies in the background,
// then, on the main thread, turns collection on and sets the user property, this install's user id
// and the session timeout. Events handed over before that are held by the client and go out once
// the set-up is done; a failed check drops them with one line. Nothing here ever stops play.
class FirebaseAnalyticsInitialization : public tw::Component {
  public:
    FirebaseAnalyticsInitialization();

    sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;
    bool firebaseInitialized = false;

    void Start() override;

    // Logs a bare event through the client; held by the client until the set-up is done.
    void LogEvent(const std::string& _event);

  private:
    void OnDependencyCheck(sdk::DependencyStatus status);
    void InitializeFirebase();
    bool checkFailed_ = false;
};
