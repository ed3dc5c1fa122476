// The local game services provider.
#include "platform/services/GameServices.h"

#include "platform/Log.h"

namespace vh {

LocalGameServices::LocalGameServices(Database& database, std::string playerName)
    : leaderboard_(database), player_(std::move(playerName)) {}

void LocalGameServices::Authenticate(std::function<void(bool)> done) {
    authenticated_ = signInAvailable_;
    if (done)
        done(authenticated_);
}

void LocalGameServices::ReportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
    bool kept = false;
    if (authenticated_) {
        auto submitted = leaderboard_.Submit(leaderboardId, player_, score);
        if (submitted.IsError())
            Log::Warning(submitted.GetError().message);
        kept = !submitted.IsError();
    }
    if (done)
        done(kept);
}

void LocalGameServices::ShowLeaderboard(const std::string& leaderboardId) {
    auto entries = leaderboard_.Entries(leaderboardId);
    if (entries.IsError()) {
        Log::Warning(entries.GetError().message);
        shown_ = LeaderboardScreen{leaderboardId, {}};
        return;
    }
    shown_ = LeaderboardScreen{leaderboardId, entries.ReleaseValue()};
}

} // namespace vh
