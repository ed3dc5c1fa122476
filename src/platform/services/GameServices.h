// Online game services behind an interface: sign-in, score submission, the leaderboard screen. The local
// provider keeps the leaderboard in the save database and signs the local player in.
#pragma once

#include "platform/store/LocalLeaderboard.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vh {

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
    virtual bool IsAuthenticated() const = 0;
    // Refused (done(false), nothing kept) while not signed in.
    virtual void ReportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) = 0;
    virtual void ShowLeaderboard(const std::string& leaderboardId) = 0;
};

// What the leaderboard screen shows.
struct LeaderboardScreen {
    std::string leaderboardId;
    // Each player's best.
    std::vector<LeaderboardEntry> entries;
    // The best scores reached, with their dates, best first (at most kShownRecords).
    std::vector<LeaderboardEntry> records;
    static constexpr int kShownRecords = 10;
};

class LocalGameServices : public GameServices {
public:
    LocalGameServices(Database& database, std::string playerName);

    void Authenticate(std::function<void(bool)> done) override;
    bool IsAuthenticated() const override { return authenticated_; }
    void ReportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) override;
    void ShowLeaderboard(const std::string& leaderboardId) override;

    // The screen opened by ShowLeaderboard, until CloseLeaderboard.
    const std::optional<LeaderboardScreen>& shownLeaderboard() const { return shown_; }
    void CloseLeaderboard() { shown_.reset(); }
    // Makes the next sign-ins fail (no account, offline).
    void SetSignInAvailable(bool available) { signInAvailable_ = available; }
    // When a score is reached; tests replace it.
    std::function<std::chrono::system_clock::time_point()> clock = [] { return std::chrono::system_clock::now(); };

private:
    LocalLeaderboard leaderboard_;
    std::string player_;
    bool authenticated_ = false;
    bool signInAvailable_ = true;
    std::optional<LeaderboardScreen> shown_;
};

} // namespace vh
