// The in-game shop: items priced in gears ("coins"), bought through the ledger. Once-only items stay owned
// across runs. A purchase either happens as a whole (price taken, item owned, handler told) or not at all.
#pragma once

#include "platform/ErrorOr.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class CurrencyLedger;
class Database;

struct ShopItem {
    std::string id;
    std::string name;
    int price = 0;
    bool once = false;
};

enum class PurchaseStatus { Bought, UnknownItem, AlreadyOwned, TooExpensive, StoreFailed, Refused };

struct PurchaseResult {
    PurchaseStatus status = PurchaseStatus::StoreFailed;
    // "" when bought, otherwise the reason, fit to show the player.
    std::string message;
    bool bought() const { return status == PurchaseStatus::Bought; }
};

class Shop {
public:
    static constexpr const char* kCurrency = "coins";

    Shop(Database& database, CurrencyLedger& ledger, std::vector<ShopItem> items);

    const std::vector<ShopItem>& items() const { return items_; }
    const ShopItem* FindItem(std::string_view id) const;
    bool IsOwned(std::string_view id);

    // Told the bought item's id after the purchase is on disk.
    void SetPurchaseHandler(std::function<void(const std::string& itemId)> handler) { handler_ = std::move(handler); }

    // Asked before any gears are taken: "" lets the purchase go on, any other text refuses it with that
    // reason.
    void SetPurchaseCheck(std::function<std::string(const std::string& itemId)> check) { check_ = std::move(check); }

    PurchaseResult Purchase(std::string_view id);

private:
    Database& database_;
    CurrencyLedger& ledger_;
    std::vector<ShopItem> items_;
    std::function<void(const std::string&)> handler_;
    std::function<std::string(const std::string&)> check_;
};

} // namespace vh
