// Currency ledger: balances, refusal below zero, and listeners told after each change is on disk.
#include "StoreTestSupport.h"
#include "platform/Log.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// The folder is declared before the stores: it exists when ledger.db is opened, and as members are
// destroyed in reverse order, the database is closed before the folder goes.
class CurrencyLedgerTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "ledger.db");
    // Goes through stores on every call, so it still gives the right ledger after a test has
    // replaced stores.
    CurrencyLedger& ledger() { return stores->ledger(); }
};

TEST_F(CurrencyLedgerTest, ListenersRunAfterEveryChangeAndSeeTheNewBalance) {
    struct Seen {
        std::string currency;
        int balance;
        int balanceReadInside;
    };
    std::vector<Seen> seen;
    // The listener asks the ledger for the balance again while it is being told of it. The two
    // numbers agree only if the change was stored before the listener ran, and the ledger has to
    // allow such a read from inside a notification.
    EventToken token = ledger().onBalanceChanged().Subscribe([&](const std::string& currency, int balance) {
        seen.push_back({currency, balance, ledger().GetBalance(currency)});
    });

    // Coins run through 96, 288, 238 and again 238, then gems reach 3 on their own. The change of
    // 0 counts as a change too, so five notifications are expected.
    const std::pair<const char*, int> changes[] = {
        {"coins", 96}, {"coins", 192}, {"coins", -50}, {"coins", 0}, {"gems", 3}};
    int coins = 0;
    for (const auto& [currency, amount] : changes) {
        ASSERT_FALSE(ledger().IncreaseFunds(currency, amount).IsError());
        if (std::string(currency) == "coins")
            coins += amount;
    }
    ASSERT_EQ(seen.size(), std::size(changes));
    EXPECT_EQ(seen[2].balance, 96 + 192 - 50);
    for (const Seen& s : seen)
        EXPECT_EQ(s.balance, s.balanceReadInside) << "listener ran before the change was stored";
    EXPECT_EQ(ledger().GetBalance("coins"), coins);
    EXPECT_EQ(ledger().GetBalance("gems"), 3);

    // Resetting the token ends the subscription: the next coin is added, but the list stays at
    // five entries.
    token.Reset();
    ASSERT_FALSE(ledger().IncreaseFunds("coins", 1).IsError());
    EXPECT_EQ(seen.size(), std::size(changes));
}

TEST_F(CurrencyLedgerTest, AnUnknownCurrencyHoldsZero) {
    // Asking for a currency without a stored balance is not an error and needs no setup.
    EXPECT_EQ(ledger().GetBalance("never"), 0);
}

TEST_F(CurrencyLedgerTest, RefusedChangesLeaveBalanceAndListenersAlone) {
    ASSERT_FALSE(ledger().IncreaseFunds("coins", 10).IsError());
    int calls = 0;
    EventToken token = ledger().onBalanceChanged().Subscribe([&](const std::string&, int) { ++calls; });
    // Capturing starts after the first, accepted change, so the two records counted below belong
    // to the two refusals.
    LogCapture log;

    // 10 - 11 would be -1, below zero, and 10 + INT_MAX does not fit an int. Both are refused
    // whole, not clamped to the nearest limit.
    EXPECT_TRUE(ledger().IncreaseFunds("coins", -11).IsError());
    EXPECT_TRUE(ledger().IncreaseFunds("coins", INT_MAX).IsError());
    EXPECT_EQ(ledger().GetBalance("coins"), 10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.records.size(), 2u);

    // Spending the exact balance is allowed: 10 - 10 = 0 is still in range, and the listener is
    // told.
    ASSERT_FALSE(ledger().IncreaseFunds("coins", -10).IsError());
    EXPECT_EQ(ledger().GetBalance("coins"), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(CurrencyLedgerTest, BalancesSurviveReopening) {
    ASSERT_FALSE(ledger().IncreaseFunds("coins", 200000).IsError());
    // The first stores are closed before the file is opened again, so the balance read next comes
    // from the file and not from memory.
    stores.reset();
    stores = OpenStores(folder / "ledger.db");
    EXPECT_EQ(ledger().GetBalance("coins"), 200000);
}

} // namespace
} // namespace vh

namespace vh {
namespace {

// Whether any captured record's message has `text` in it.
bool Mentions(const LogCapture& log, std::string_view text) {
    return std::any_of(log.records.begin(), log.records.end(),
                       [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
}

// A stored number too large for the store's int (an edited or foreign file) is refused where it is read, never
// wrapped into another value; the stored value stays as it was.
TEST(StoredRangeTest, NumbersBeyondTheIntRangeAreRefusedOnLoad) {
    struct Case {
        const char* what;
        const char* sql;
        std::function<bool(Stores&)> refused;
    };
    // 4294967301 is 2^32 + 5, so cutting it to 32 bits would give a believable 5. That makes a
    // silent wrap visible here.
    const Case cases[] = {
        {"ledger balance past the int range", "INSERT INTO currency (name, balance) VALUES ('coins', 4294967301)",
         [](Stores& s) {
             LogCapture log;
             // GetBalance has no way to return an error, so a bad balance reads as 0 and the
             // stored number goes to the log. IncreaseFunds must fail and not build on that 0, or
             // 0 + 1 would overwrite the stored value.
             return s.ledger().GetBalance("coins") == 0 && Mentions(log, "4294967301") &&
                    s.ledger().IncreaseFunds("coins", 1).IsError();
         }},
        {"negative ledger balance", "INSERT INTO currency (name, balance) VALUES ('coins', -5)",
         [](Stores& s) {
             LogCapture log;
             // -5 + 10 = 5 would be a valid balance, yet the change is refused because the value
             // it starts from is not.
             return s.ledger().GetBalance("coins") == 0 && s.ledger().IncreaseFunds("coins", 10).IsError();
         }},
        {"saved int past the int range", "INSERT INTO save_values (key, type, value) VALUES ('Gear', 0, 4294967301)",
         [](Stores& s) { return s.saveStore().LoadInt("Gear").IsError(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchFolder folder;
        auto stores = test::OpenStores(folder / "range.db");
        ASSERT_TRUE(stores);
        // The row is written with plain SQL, past the range checks of the ledger and the save
        // store, which would not let such a number in.
        ASSERT_FALSE(stores->database().Execute(c.sql).IsError());
        EXPECT_TRUE(c.refused(*stores));
    }
}

} // namespace
} // namespace vh
