// Log analytics: hits become log lines once tracking has started.
#include "platform/services/Analytics.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(AnalyticsTest, HitsAreLoggedOnceTrackingStarted) {
    LogCapture log;
    LogAnalytics analytics;
    analytics.LogScreen("Level 3");
    EXPECT_TRUE(log.records.empty());
    analytics.StartTracking();
    analytics.LogScreen("Level 3");
    analytics.LogEvent("share");
    EXPECT_TRUE(log.Contains("analytics: screen view \"Level 3\""));
    EXPECT_TRUE(log.Contains("analytics: event \"share\""));
    EXPECT_EQ(log.records.size(), 3u);
}

} // namespace
} // namespace vh
