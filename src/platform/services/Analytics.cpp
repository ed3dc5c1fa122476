// Log lines for analytics hits; hits before StartTracking are dropped, as a real tracker would.
#include "platform/services/Analytics.h"

#include "platform/Log.h"

#include <string>

namespace vh {

void LogAnalytics::StartTracking() {
    tracking_ = true;
    Log::Info("analytics: tracking started");
}

void LogAnalytics::LogScreen(std::string_view screenName) {
    if (tracking_)
        Log::Info("analytics: screen view \"" + std::string(screenName) + "\"");
}

void LogAnalytics::LogEvent(std::string_view eventName) {
    if (tracking_)
        Log::Info("analytics: event \"" + std::string(eventName) + "\"");
}

} // namespace vh
