// Analytics behind an interface; the local provider writes each hit to the log.
#pragma once

#include <string_view>

namespace vh {

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void StartTracking() = 0;
    virtual void LogScreen(std::string_view screenName) = 0;
    virtual void LogEvent(std::string_view eventName) = 0;
};

class LogAnalytics : public Analytics {
public:
    void StartTracking() override;
    void LogScreen(std::string_view screenName) override;
    void LogEvent(std::string_view eventName) override;
    bool tracking() const { return tracking_; }

private:
    bool tracking_ = false;
};

} // namespace vh
