// Purchases: the price and the owned mark are written in one transaction, listeners run after the commit.
#include "platform/store/Shop.h"

#include "platform/Log.h"
#include "platform/store/CurrencyLedger.h"
#include "platform/store/Database.h"

namespace vh {

Shop::Shop(Database& database, CurrencyLedger& ledger, std::vector<ShopItem> items)
    : database_(database), ledger_(ledger), items_(std::move(items)) {}

const ShopItem* Shop::FindItem(std::string_view id) const {
    for (const ShopItem& item : items_) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// A failed read counts as not owned and logs a warning.
bool Shop::IsOwned(std::string_view id) {
    auto owned = [&]() -> ErrorOr<bool> {
        Query query = VH_TRY(database_.Prepare("SELECT 1 FROM shop_owned WHERE item = ?1"));
        return query.Bind(1, id).Step();
    }();
    if (owned.IsError()) {
        Log::Warning(owned.GetError().message);
        return false;
    }
    return owned.Value();
}

// The checks run first and write nothing here; the first one that fails decides the status the
// caller sees.
PurchaseResult Shop::Purchase(std::string_view id) {
    const ShopItem* item = FindItem(id);
    if (!item)
        return {PurchaseStatus::UnknownItem, "Unknown item"};
    // Items without the once mark skip this check and can be bought repeatedly.
    if (item->once && IsOwned(id))
        return {PurchaseStatus::AlreadyOwned, "Already bought"};
    // A negative price would pay the player (and the smallest int has no negation).
    if (item->price < 0) {
        Log::Warning("shop: item \"" + item->id + "\" has a negative price " + std::to_string(item->price));
        return {PurchaseStatus::UnknownItem, "Unknown item"};
    }
    // An empty string from check_ allows the purchase; other text becomes the refusal message.
    if (check_) {
        if (std::string reason = check_(item->id); !reason.empty())
            return {PurchaseStatus::Refused, reason};
    }
    // Answers before a transaction is opened, with its own status; an error inside the transaction
    // is reported as StoreFailed instead.
    if (ledger_.GetBalance(kCurrency) < item->price)
        return {PurchaseStatus::TooExpensive, "Not enough gears"};

    auto done = [&]() -> ErrorOr<void> {
        Database::Transaction transaction(database_);
        VH_TRY(transaction.Begin());
        // The price is applied as a negative change: a price of 50 goes in as -50. An error here
        // leaves the lambda before the owned mark is inserted.
        int balance = VH_TRY(ledger_.ApplyInTransaction(kCurrency, -item->price));
        (void)balance;
        if (item->once) {
            Query query = VH_TRY(database_.Prepare("INSERT INTO shop_owned (item) VALUES (?1)"));
            VH_TRY(query.Bind(1, item->id).Run());
        }
        return transaction.Commit();
    }();
    if (done.IsError()) {
        Log::Warning("shop: buying \"" + item->id + "\" failed: " + done.GetError().message);
        return {PurchaseStatus::StoreFailed, "The purchase could not be saved"};
    }
    // Reached only after a successful commit, so a failed purchase neither announces a balance
    // change nor runs handler_. The ledger's notice goes out before the handler.
    ledger_.NotifyChanged(kCurrency);
    if (handler_)
        handler_(item->id);
    return {PurchaseStatus::Bought, ""};
}

} // namespace vh
