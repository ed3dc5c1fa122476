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
};

class LocalLeaderboard {
public:
    explicit LocalLeaderboard(Database& database) : database_(database) {}

    // Keeps the higher of the stored and the new score.
    ErrorOr<void> Submit(std::string_view board, std::string_view player, int64_t score);
    // Best first; equal scores by player name.
    ErrorOr<std::vector<LeaderboardEntry>> Entries(std::string_view board);

private:
    Database& database_;
};

} // namespace vh
