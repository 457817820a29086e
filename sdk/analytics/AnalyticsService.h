#pragma once
#include <string>

#include "sdk/analytics/EventRules.h"

namespace sdk {

// The engine's own analytics service: custom events with a name and optional named values. It
// shares the analytics stand-in with the client, so its events wait for the same set-up.
class AnalyticsService {
  public:
    AnalyticsService() = delete;

    enum class Result { Ok, InvalidData };

    static Result CustomEvent(const std::string& name, const EventParameters& parameters = {});
};

}  // namespace sdk
