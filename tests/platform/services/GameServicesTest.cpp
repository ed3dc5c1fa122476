// Local game services: scores count only when signed in, the best is kept, the screen lists best first.
#include "platform/services/GameServices.h"

#include "../store/StoreTestSupport.h"
#include "platform/store/LocalLeaderboard.h"

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// Runs the local game services and the leaderboard behind them on a database in a scratch folder.
// A score passes from ReportScore into the database only after a successful Authenticate, and
// ShowLeaderboard makes the stored bests readable through shownLeaderboard until it is closed.
// Because scores live in the database, several service objects, one per player, can work on the
// same board. The last test goes to the leaderboard directly and reopens the database to see how
// older data is taken up.
TEST(GameServicesTest, ScoresBeforeSignInAreDropped) {
    ScratchFolder folder;
    auto stores = OpenStores(folder / "services.db");
    LocalGameServices services(stores->database(), "Ada");
    std::vector<bool> results;
    // Collects the answers in order, so the final comparison checks both their values and that
    // each report was answered exactly once.
    auto record = [&](bool ok) { results.push_back(ok); };

    services.ReportScore(12, "endless", record);
    services.SetSignInAvailable(false);
    // Starts as true, so the false expected below can only come from the callback.
    bool signedIn = true;
    services.Authenticate([&](bool ok) { signedIn = ok; });
    EXPECT_FALSE(signedIn);
    services.ReportScore(13, "endless", record);
    services.SetSignInAvailable(true);
    services.Authenticate([&](bool ok) { signedIn = ok; });
    EXPECT_TRUE(signedIn);
    services.ReportScore(14, "endless", record);

    // In order: before any sign-in, after a refused one, and after a successful one.
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
    services.ShowLeaderboard("endless");
    ASSERT_TRUE(services.shownLeaderboard().has_value());
    // The single entry of 14 shows that 12 and 13 were dropped, not held back until sign-in.
    ASSERT_EQ(services.shownLeaderboard()->entries.size(), 1u);
    EXPECT_EQ(services.shownLeaderboard()->entries[0].score, 14);
}

TEST(GameServicesTest, TheLeaderboardKeepsEachBestAndSortsIt) {
    ScratchFolder folder;
    auto stores = OpenStores(folder / "services.db");
    struct Submission {
        const char* player;
        int64_t score;
    };
    // Ada's best of 7, 25 and 9 is 25, and Bo's later 3 must not replace 30. Cy and Di tie at 12.
    const Submission submissions[] = {{"Ada", 7}, {"Bo", 30}, {"Cy", 12}, {"Ada", 25},
                                      {"Bo", 3},  {"Di", 12}, {"Ada", 9}};
    for (const Submission& s : submissions) {
        // A new service for each submission, so an earlier best must be found in the database and
        // not in the object's memory.
        LocalGameServices services(stores->database(), s.player);
        services.Authenticate(nullptr);
        services.ReportScore(s.score, "endless", nullptr);
        // Would top the list if scores from different boards were mixed.
        services.ReportScore(999, "other board", nullptr);
    }
    LocalGameServices viewer(stores->database(), "Ada");
    viewer.ShowLeaderboard("endless");
    ASSERT_TRUE(viewer.shownLeaderboard().has_value());
    EXPECT_EQ(viewer.shownLeaderboard()->leaderboardId, "endless");
    const auto& entries = viewer.shownLeaderboard()->entries;
    // Tied scores still get ranks of their own, 3 and 4, instead of sharing one.
    const LeaderboardEntry expected[] = {{1, "Bo", 30}, {2, "Ada", 25}, {3, "Cy", 12}, {4, "Di", 12}};
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].rank, expected[i].rank);
        EXPECT_EQ(entries[i].player, expected[i].player);
        EXPECT_EQ(entries[i].score, expected[i].score);
    }
    viewer.CloseLeaderboard();
    EXPECT_FALSE(viewer.shownLeaderboard().has_value());
}

// A save from before dated records holds only the bests: they still show on the records board, undated.
TEST(GameServicesTest, BestsKeptBeforeDatedRecordsAppearAmongTheRecords) {
    ScratchFolder folder;
    {
        // The inner scope closes the stores before they are opened again below; the second opening
        // has to restore the dropped table and bring over the best.
        auto stores = OpenStores(folder / "services.db");
        ASSERT_FALSE(
            stores->database()
                .Execute("DROP TABLE leaderboard_records; INSERT INTO leaderboard VALUES ('endless', 'Ada', 17)")
                .IsError());
    }
    auto stores = OpenStores(folder / "services.db");
    LocalLeaderboard board(stores->database());
    auto records = board.Records("endless", 10);
    ASSERT_FALSE(records.IsError()) << records.GetError().message;
    ASSERT_EQ(records.Value().size(), 1u);
    EXPECT_EQ(records.Value()[0].player, "Ada");
    EXPECT_EQ(records.Value()[0].score, 17);
    // Zero marks a record whose date is not known.
    EXPECT_EQ(records.Value()[0].achievedUnix, 0);
    // A later best is dated and ranks first.
    ASSERT_FALSE(board.Submit("endless", "Ada", 20, 1700000000).IsError());
    records = board.Records("endless", 10);
    // The new best is added beside the undated 17, which stays as a record of its own.
    ASSERT_EQ(records.Value().size(), 2u);
    EXPECT_EQ(records.Value()[0].score, 20);
    EXPECT_EQ(records.Value()[0].achievedUnix, 1700000000);
}

} // namespace
} // namespace vh
