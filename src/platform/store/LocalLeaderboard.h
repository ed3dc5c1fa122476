// Leaderboards kept in the save database: each player's best score per board.
#pragma once

#include "platform/ErrorOr.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class Database;

struct LeaderboardEntry {
    int rank = 0; // 1 for the best
    std::string player;
    int64_t score = 0;
    // When the score was first reached (seconds since 1970); 0 when not known.
    int64_t achievedUnix = 0;
};

class LocalLeaderboard {
public:
    explicit LocalLeaderboard(Database& database) : database_(database) {}

    // Keeps the higher of the stored and the new score; a score that equals or beats the player's best is
    // also kept as a record with the time it was first reached.
    ErrorOr<void> Submit(std::string_view board, std::string_view player, int64_t score, int64_t nowUnix = 0);
    // Each player's best, best first; equal scores by player name.
    ErrorOr<std::vector<LeaderboardEntry>> Entries(std::string_view board);
    // The records of every player, best first and, for equal scores, the earlier first; at most `limit`.
    ErrorOr<std::vector<LeaderboardEntry>> Records(std::string_view board, int limit);

private:
    Database& database_;
};

} // namespace vh
