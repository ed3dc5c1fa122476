// Shop: a purchase takes the price, marks once-only items and tells the handler; a refusal changes nothing.
#include "platform/store/Shop.h"

#include "StoreTestSupport.h"
#include "platform/Log.h"

#include <climits>
#include <vector>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// Buys items from a small catalogue with coins held in the ledger, then checks the outcome from
// four sides: the result, the balance, ownership and the calls made to the purchase handler. The
// shop works on the database and ledger of the current stores, so a test that reopens the file
// must build a new shop. Tests clear bought and balanceEvents after their setup so that only the
// purchases under test count.
class ShopTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "shop.db");
    // The last value marks an item that can be bought once; the refill can be bought again and is
    // never owned.
    std::vector<ShopItem> catalogue{{"CannonDamage2", "Cannon damage 2", 300, true},
                                    {"BeamStuns1", "Beam stun 1", 500, true},
                                    {"Refill", "Energy refill", 40, false}};
    // MakeShop reads stores and catalogue, so both must be declared above this member. The handler
    // touches bought only during a purchase, by which time it exists.
    std::unique_ptr<Shop> shop = MakeShop();
    std::vector<std::string> bought;
    int balanceEvents = 0;
    // Listens to the ledger opened with the fixture. A reopened ledger has no such listener, so
    // balanceEvents does not count its changes.
    EventToken token =
        stores->ledger().onBalanceChanged().Subscribe([this](const std::string&, int) { ++balanceEvents; });

    std::unique_ptr<Shop> MakeShop() {
        auto made = std::make_unique<Shop>(stores->database(), stores->ledger(), catalogue);
        made->SetPurchaseHandler([this](const std::string& id) { bought.push_back(id); });
        return made;
    }
    int coins() { return stores->ledger().GetBalance("coins"); }
};

TEST_F(ShopTest, APurchaseTakesThePriceAndReportsTheItem) {
    // 340 is the price of both purchases: 340 - 300 leaves 40, and the refill takes the balance to
    // 0.
    ASSERT_FALSE(stores->ledger().IncreaseFunds("coins", 340).IsError());
    balanceEvents = 0;

    PurchaseResult result = shop->Purchase("CannonDamage2");
    EXPECT_TRUE(result.bought());
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(coins(), 40);
    EXPECT_TRUE(shop->IsOwned("CannonDamage2"));
    EXPECT_EQ(bought, std::vector<std::string>{"CannonDamage2"});
    EXPECT_EQ(balanceEvents, 1);

    // A balance that exactly covers the price is enough; repeatable items are never owned.
    EXPECT_TRUE(shop->Purchase("Refill").bought());
    EXPECT_EQ(coins(), 0);
    EXPECT_FALSE(shop->IsOwned("Refill"));

    // Ownership is saved with the purchase.
    stores.reset();
    stores = OpenStores(folder / "shop.db");
    // The old shop was built on the stores just closed, so it is replaced before ownership is
    // asked for.
    shop = MakeShop();
    EXPECT_TRUE(shop->IsOwned("CannonDamage2"));
}

TEST_F(ShopTest, RefusalsSayWhyAndChangeNothing) {
    // 450 - 300 leaves 150, which is too little for the beam item at 500.
    ASSERT_FALSE(stores->ledger().IncreaseFunds("coins", 450).IsError());
    ASSERT_TRUE(shop->Purchase("CannonDamage2").bought());
    bought.clear();
    balanceEvents = 0;

    struct Case {
        const char* id;
        PurchaseStatus status;
        const char* message;
    };
    // The first item costs 300 and only 150 is left, yet the answer is AlreadyOwned, so ownership
    // is decided before the price.
    const Case cases[] = {
        {"CannonDamage2", PurchaseStatus::AlreadyOwned, "Already bought"},
        {"BeamStuns1", PurchaseStatus::TooExpensive, "Not enough gears"},
        {"GunJetRange9", PurchaseStatus::UnknownItem, "Unknown item"},
        {"", PurchaseStatus::UnknownItem, "Unknown item"},
    };
    for (const Case& c : cases) {
        PurchaseResult result = shop->Purchase(c.id);
        EXPECT_EQ(result.status, c.status) << c.id;
        EXPECT_EQ(result.message, c.message) << c.id;
        EXPECT_EQ(coins(), 150) << c.id;
    }
    EXPECT_FALSE(shop->IsOwned("BeamStuns1"));
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(balanceEvents, 0);
}

TEST_F(ShopTest, AnItemWithANegativePriceIsRefusedAndPaysNothing) {
    ASSERT_FALSE(stores->ledger().IncreaseFunds("coins", 100).IsError());
    // Taking away a price of -1 would raise the balance from 100 to 101. INT_MIN is the extreme
    // case, as its negation does not fit in an int.
    for (int price : {-1, INT_MIN}) {
        SCOPED_TRACE(price);
        catalogue = {{"Gift", "Free gears", price, false}};
        shop = MakeShop();
        // A new capture for each price keeps the count to one purchase.
        LogCapture log;
        PurchaseResult result = shop->Purchase("Gift");
        EXPECT_FALSE(result.bought());
        EXPECT_EQ(coins(), 100);
        EXPECT_TRUE(bought.empty());
        EXPECT_EQ(log.records.size(), 1u) << "the broken price is named in the log";
    }
}

} // namespace
} // namespace vh
