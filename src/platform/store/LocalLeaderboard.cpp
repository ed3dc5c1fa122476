// Leaderboard rows in the leaderboard table.
#include "platform/store/LocalLeaderboard.h"

#include "platform/store/Database.h"

namespace vh {

// The record and the best score are written in one transaction, so one is not committed without
// the other.
ErrorOr<void> LocalLeaderboard::Submit(std::string_view board, std::string_view player, int64_t score,
                                       int64_t nowUnix) {
    Database::Transaction transaction(database_);
    VH_TRY(transaction.Begin());
    {
        Query best = VH_TRY(database_.Prepare("SELECT score FROM leaderboard WHERE board = ?1 AND player = ?2"));
        best.Bind(1, board).Bind(2, player);
        bool known = VH_TRY(best.Step());
        // Compares with the old best, so it must run before the upsert below. With a best of 500,
        // a score of 400 adds no record, while 500 and 600 go on to the insert; a player's first
        // score always does.
        if (!known || best.ColumnInt(0) <= score) {
            // OR IGNORE skips a row that clashes with a stored one, which leaves the earlier
            // achieved time in place.
            Query record = VH_TRY(database_.Prepare("INSERT OR IGNORE INTO leaderboard_records (board, player, score, "
                                                    "achieved) VALUES (?1, ?2, ?3, ?4)"));
            VH_TRY(record.Bind(1, board).Bind(2, player).Bind(3, score).Bind(4, nowUnix).Run());
        }
    }
    // The max keeps the best from falling: submitting 400 over a stored 500 leaves 500.
    Query query = VH_TRY(database_.Prepare("INSERT INTO leaderboard (board, player, score) VALUES (?1, ?2, ?3) "
                                           "ON CONFLICT (board, player) DO UPDATE SET score = "
                                           "max(score, excluded.score)"));
    VH_TRY(query.Bind(1, board).Bind(2, player).Bind(3, score).Run());
    return transaction.Commit();
}

// The left join keeps players whose best has no matching record; coalesce gives them an achieved
// time of 0.
ErrorOr<std::vector<LeaderboardEntry>> LocalLeaderboard::Entries(std::string_view board) {
    Query query = VH_TRY(database_.Prepare(
        "SELECT l.player, l.score, coalesce(r.achieved, 0) FROM leaderboard l LEFT JOIN leaderboard_records r ON "
        "r.board = l.board AND r.player = l.player AND r.score = l.score WHERE l.board = ?1 "
        "ORDER BY l.score DESC, l.player ASC"));
    query.Bind(1, board);
    std::vector<LeaderboardEntry> entries;
    // The rank is the list size before the append plus one, so ties get different ranks: two
    // players on 500 at the top are 1 and 2, by name.
    while (VH_TRY(query.Step()))
        entries.push_back(
            {static_cast<int>(entries.size()) + 1, query.ColumnText(0), query.ColumnInt(1), query.ColumnInt(2)});
    return entries;
}

// A player can appear several times, once per recorded score, so the rank counts records and not
// players.
ErrorOr<std::vector<LeaderboardEntry>> LocalLeaderboard::Records(std::string_view board, int limit) {
    Query query = VH_TRY(database_.Prepare("SELECT player, score, achieved FROM leaderboard_records WHERE board = ?1 "
                                           "ORDER BY score DESC, achieved ASC, player ASC LIMIT ?2"));
    query.Bind(1, board).Bind(2, static_cast<int64_t>(limit));
    std::vector<LeaderboardEntry> entries;
    while (VH_TRY(query.Step()))
        entries.push_back(
            {static_cast<int>(entries.size()) + 1, query.ColumnText(0), query.ColumnInt(1), query.ColumnInt(2)});
    return entries;
}

} // namespace vh
