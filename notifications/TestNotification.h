#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Widgets.h"

// Keeps a series of reminders, every 3 days counted from the first launch, scheduled while the
// game is in the background and cleared while it is in the foreground.
class TestNotification : public tw::Component {
  public:
    tw::Handle<tw::Text> OpenText;
    std::vector<std::string> RandomNotifications;
    int totalNotifications = 10;
    static constexpr const char* FirstLaunchKey = "FirstLaunchDate";

    static constexpr const char* kTitle = "Tarnwheel \xF0\x9F\x8F\x81";
    static constexpr const char* kFallbackText = "Come back and race! \xF0\x9F\x8F\x8E\xEF\xB8\x8F";

    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

  private:
    void ScheduleReminders();
    void ShowOpeningDataAndCancel();
};
