// The currency ledger: named whole-number balances ("coins" is the gears balance), told to listeners after
// every change. A balance starts at 0 and never goes below 0: a decrease that the balance does not cover is
// refused and changes nothing.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/Event.h"

#include <string>
#include <string_view>

namespace vh {

class Database;

class CurrencyLedger {
public:
    explicit CurrencyLedger(Database& database) : database_(database) {}

    // 0 for a currency never changed (and, with a warning, when the file cannot be read).
    int GetBalance(std::string_view currency);
    // Adds `amount` (negative to spend) and persists it; listeners run after the change is on disk.
    ErrorOr<void> IncreaseFunds(std::string_view currency, int amount);

    // (currency, new balance), after every change.
    Event<const std::string&, int>& onBalanceChanged() { return onBalanceChanged_; }

    // For a caller that changes the balance together with other rows in its own transaction (the shop):
    // applies the change without telling anyone; the caller calls NotifyChanged after committing.
    ErrorOr<int> ApplyInTransaction(std::string_view currency, int amount);
    void NotifyChanged(std::string_view currency);

private:
    ErrorOr<int> ReadBalance(std::string_view currency);

    Database& database_;
    Event<const std::string&, int> onBalanceChanged_;
};

} // namespace vh
