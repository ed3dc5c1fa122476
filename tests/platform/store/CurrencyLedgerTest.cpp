// Currency ledger: balances, refusal below zero, and listeners told after each change is on disk.
#include "StoreTestSupport.h"
#include "platform/Log.h"

#include <climits>
#include <vector>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

class CurrencyLedgerTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "ledger.db");
    CurrencyLedger& ledger() { return stores->ledger(); }
};

TEST_F(CurrencyLedgerTest, ListenersRunAfterEveryChangeAndSeeTheNewBalance) {
    struct Seen {
        std::string currency;
        int balance;
        int balanceReadInside;
    };
    std::vector<Seen> seen;
    EventToken token = ledger().onBalanceChanged().Subscribe([&](const std::string& currency, int balance) {
        seen.push_back({currency, balance, ledger().GetBalance(currency)});
    });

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

    token.Reset();
    ASSERT_FALSE(ledger().IncreaseFunds("coins", 1).IsError());
    EXPECT_EQ(seen.size(), std::size(changes));
}

TEST_F(CurrencyLedgerTest, AnUnknownCurrencyHoldsZero) {
    EXPECT_EQ(ledger().GetBalance("never"), 0);
}

TEST_F(CurrencyLedgerTest, RefusedChangesLeaveBalanceAndListenersAlone) {
    ASSERT_FALSE(ledger().IncreaseFunds("coins", 10).IsError());
    int calls = 0;
    EventToken token = ledger().onBalanceChanged().Subscribe([&](const std::string&, int) { ++calls; });
    LogCapture log;

    EXPECT_TRUE(ledger().IncreaseFunds("coins", -11).IsError());
    EXPECT_TRUE(ledger().IncreaseFunds("coins", INT_MAX).IsError());
    EXPECT_EQ(ledger().GetBalance("coins"), 10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.records.size(), 2u);

    ASSERT_FALSE(ledger().IncreaseFunds("coins", -10).IsError());
    EXPECT_EQ(ledger().GetBalance("coins"), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(CurrencyLedgerTest, BalancesSurviveReopening) {
    ASSERT_FALSE(ledger().IncreaseFunds("coins", 200000).IsError());
    stores.reset();
    stores = OpenStores(folder / "ledger.db");
    EXPECT_EQ(ledger().GetBalance("coins"), 200000);
}

} // namespace
} // namespace vh
