/*
 * Passes the engine's custom events to the client's Submit on the service path; Ok means the rules
 * accepted the event, even if it is held or dropped.
 */
#include "sdk/analytics/AnalyticsService.h"

#include "sdk/analytics/AnalyticsClient.h"

namespace sdk {

AnalyticsService::Result AnalyticsService::CustomEvent(const std::string& name,
                                                       const EventParameters& parameters) {
    return AnalyticsClient::Submit(AnalyticsClient::Path::Service, name, parameters) ? Result::Ok
                                                                                     : Result::InvalidData;
}

}  // namespace sdk
