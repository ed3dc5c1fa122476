// Ledger on the currency table; the read-check-write of a change runs in one transaction.
#include "platform/store/CurrencyLedger.h"

#include "platform/Log.h"
#include "platform/store/Database.h"

#include <climits>

namespace vh {

// Keeps one row per currency and lets a balance change only within 0 to INT_MAX. IncreaseFunds
// opens a transaction, has ApplyInTransaction read, check and write, commits, and only then calls
// NotifyChanged. ReadBalance serves both the plain lookup and the change, so a bad stored value
// blocks a change but reads as 0 through GetBalance.
int CurrencyLedger::GetBalance(std::string_view currency) {
    auto balance = ReadBalance(currency);
    if (balance.IsError()) {
        Log::Warning(balance.GetError().message);
        return 0;
    }
    return balance.Value();
}

ErrorOr<void> CurrencyLedger::IncreaseFunds(std::string_view currency, int amount) {
    // The lambda gives the transaction its own scope: a failed step returns from it, and the
    // destructor rolls back before the warning is logged or a listener runs.
    auto change = [&]() -> ErrorOr<void> {
        Database::Transaction transaction(database_);
        VH_TRY(transaction.Begin());
        int balance = VH_TRY(ApplyInTransaction(currency, amount));
        (void)balance;
        return transaction.Commit();
    }();
    if (change.IsError()) {
        Log::Warning(change.GetError().message);
        return change;
    }
    NotifyChanged(currency);
    return {};
}

ErrorOr<int> CurrencyLedger::ApplyInTransaction(std::string_view currency, int amount) {
    int64_t balance = VH_TRY(ReadBalance(currency));
    // The sum is taken in 64 bits so that the range checks see the true value. A balance of
    // 2147483647 plus 1 gives 2147483648 and is refused, and 30 with an amount of -50 gives -20,
    // reported as not covering 50.
    int64_t next = balance + amount;
    std::string name(currency);
    if (next < 0)
        return MakeError("currency \"" + name + "\": balance " + std::to_string(balance) + " does not cover " +
                         std::to_string(-static_cast<int64_t>(amount)));
    if (next > INT_MAX)
        return MakeError("currency \"" + name + "\": balance would pass " + std::to_string(INT_MAX));
    Query query = VH_TRY(database_.Prepare("INSERT INTO currency (name, balance) VALUES (?1, ?2) "
                                           "ON CONFLICT (name) DO UPDATE SET balance = excluded.balance"));
    VH_TRY(query.Bind(1, currency).Bind(2, next).Run());
    return static_cast<int>(next);
}

void CurrencyLedger::NotifyChanged(std::string_view currency) {
    std::string name(currency);
    // The balance is read again from the database, so listeners get the stored value at this
    // moment, not one passed along by the caller.
    onBalanceChanged_.Raise(name, GetBalance(currency));
}

ErrorOr<int> CurrencyLedger::ReadBalance(std::string_view currency) {
    Query query = VH_TRY(database_.Prepare("SELECT balance FROM currency WHERE name = ?1"));
    if (!VH_TRY(query.Bind(1, currency).Step()))
        return 0;
    // A balance the ledger never writes (edited or foreign file) is refused rather than wrapped into another.
    const int64_t stored = query.ColumnInt(0);
    if (stored < 0 || stored > INT_MAX)
        return MakeError("currency \"" + std::string(currency) + "\": stored balance " + std::to_string(stored) +
                         " is outside 0 to " + std::to_string(INT_MAX));
    return static_cast<int>(stored);
}

} // namespace vh
