// The local game services provider.
#include "platform/services/GameServices.h"

#include "platform/Log.h"

namespace vh {

LocalGameServices::LocalGameServices(Database& database, std::string playerName)
    : leaderboard_(database), player_(std::move(playerName)) {}

// Takes its answer from the SetSignInAvailable switch and calls `done` before returning. A failed
// attempt also signs out a player who was signed in.
void LocalGameServices::Authenticate(std::function<void(bool)> done) {
    authenticated_ = signInAvailable_;
    if (done)
        done(authenticated_);
}

void LocalGameServices::ReportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
    bool kept = false;
    if (authenticated_) {
        int64_t now = std::chrono::duration_cast<std::chrono::seconds>(clock().time_since_epoch()).count();
        auto submitted = leaderboard_.Submit(leaderboardId, player_, score, now);
        if (submitted.IsError())
            Log::Warning(submitted.GetError().message);
        // True means the submission gave no error; signed out or failed, the caller gets false.
        kept = !submitted.IsError();
    }
    if (done)
        done(kept);
}

void LocalGameServices::ShowLeaderboard(const std::string& leaderboardId) {
    auto entries = leaderboard_.Entries(leaderboardId);
    if (entries.IsError()) {
        Log::Warning(entries.GetError().message);
        // The screen still opens with both lists empty, so shownLeaderboard() has a value even
        // after a failed read.
        shown_ = LeaderboardScreen{leaderboardId, {}};
        return;
    }
    auto records = leaderboard_.Records(leaderboardId, LeaderboardScreen::kShownRecords);
    if (records.IsError())
        Log::Warning(records.GetError().message);
    // Failing to read the records empties only that list; the entries are still shown.
    shown_ = LeaderboardScreen{leaderboardId, entries.ReleaseValue(),
                               records.IsError() ? std::vector<LeaderboardEntry>{} : records.ReleaseValue()};
}

} // namespace vh
