// Leaderboard rows in the leaderboard table.
#include "platform/store/LocalLeaderboard.h"

#include "platform/store/Database.h"

namespace vh {

ErrorOr<void> LocalLeaderboard::Submit(std::string_view board, std::string_view player, int64_t score) {
    Query query = VH_TRY(database_.Prepare("INSERT INTO leaderboard (board, player, score) VALUES (?1, ?2, ?3) "
                                           "ON CONFLICT (board, player) DO UPDATE SET score = "
                                           "max(score, excluded.score)"));
    return query.Bind(1, board).Bind(2, player).Bind(3, score).Run();
}

ErrorOr<std::vector<LeaderboardEntry>> LocalLeaderboard::Entries(std::string_view board) {
    Query query = VH_TRY(
        database_.Prepare("SELECT player, score FROM leaderboard WHERE board = ?1 ORDER BY score DESC, player ASC"));
    query.Bind(1, board);
    std::vector<LeaderboardEntry> entries;
    while (VH_TRY(query.Step()))
        entries.push_back({static_cast<int>(entries.size()) + 1, query.ColumnText(0), query.ColumnInt(1)});
    return entries;
}

} // namespace vh
