#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "engine/Component.h"

// Registers the game's channel and schedules reminders at 3 and 7 days after the first launch
// under fixed ids (a later start replaces them), and two short ones 2 and 4 minutes after the
// game goes to the background, cleared again when it comes back.
class SimplePushNotification : public tw::Component {
  public:
    std::vector<std::string> messages;
    static constexpr const char* FirstLaunchKey = "FirstLaunchDate";

    static constexpr const char* kChannelId = "default_channel";
    static constexpr const char* kTitle = "Hey!";
    static constexpr int kDay3Id = 103;
    static constexpr int kDay7Id = 107;
    static constexpr int kFirstShortId = 201;
    static constexpr int kSecondShortId = 202;

    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

  private:
    void Send(int id, std::chrono::system_clock::time_point fireTime);
    void ScheduleShortOnes();
};
