// Opening a web page in the player's browser. Only http and https addresses are accepted; the page goes to
// the opener program as one argument of its own, started directly (never through a shell).
#pragma once

#include "platform/ErrorOr.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vh {

// An absolute http(s) address with a host and no control characters.
ErrorOr<void> ValidateWebUrl(std::string_view url);

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False (with a warning) when the address is refused or the opener cannot start.
    virtual bool OpenURL(std::string_view url) = 0;
};

// Starts the opener program (xdg-open by default; VORNHALD_URL_OPENER overrides the setting).
class XdgUrlLauncher : public UrlLauncher {
public:
    explicit XdgUrlLauncher(std::string opener = "xdg-open");
    ~XdgUrlLauncher() override;

    const std::string& opener() const { return opener_; }
    // The argument vector the opener is started with: { opener, url }.
    ErrorOr<std::vector<std::string>> BuildArguments(std::string_view url) const;
    // The started opener's process id.
    ErrorOr<pid_t> Launch(std::string_view url);
    bool OpenURL(std::string_view url) override;

    // Collects openers that have finished, so none is left a zombie; the app calls it now and then.
    void ReapFinished();
    // Waits for every started opener; their exit statuses (as from waitpid), in start order.
    std::vector<int> WaitAll();

private:
    std::string opener_;
    std::vector<pid_t> running_;
};

} // namespace vh
