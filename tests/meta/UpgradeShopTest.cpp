// The upgrade shop screens: buying the next level of a stat for gears saves the level under its key, a
// purchase the player cannot afford changes nothing, and the item ids match the shop's list.
#include "meta/MetaFixture.h"
#include "meta/UpgradeItems.h"
#include "meta/UpgradeShopControl.h"

namespace vh {
namespace {

class UpgradeShopTest : public test::MetaFixture {
protected:
    UpgradeShopControl* Open(const std::string& scene = "Shop") {
        game.Load(scene);
        game.world.RunFrames(1);
        return game.world.FindObjectOfType<UpgradeShopControl>();
    }
    std::string BuyLabel(const std::string& key) {
        return FindDeep(*Find("Buy" + key), "Label")->GetComponent<Text>()->text;
    }
};

TEST(UpgradeItemRules, ItemIdsNameTheirKeyAndLevel) {
    const std::tuple<const char*, const char*, int> good[] = {{"CannonDamage3", "CannonDamage", 3},
                                                              {"BeamStuns5", "BeamStun", 5},
                                                              {"AtomDamage10", "AtomDamage", 10},
                                                              {"LaserCooldown1", "LaserCooldown", 1}};
    for (const auto& [id, key, level] : good) {
        auto item = ParseUpgradeItem(id);
        ASSERT_TRUE(item.has_value()) << id;
        EXPECT_EQ(item->key, key);
        EXPECT_EQ(item->level, level);
    }
    for (const char* id : {"BeamStun1", "CannonDamage6", "AtomRange10", "CannonDamage0", "CannonDamage03", "Gear5", ""})
        EXPECT_FALSE(ParseUpgradeItem(id).has_value()) << id;
}

TEST_F(UpgradeShopTest, BuyingTheNextLevelSavesItAndTakesItsPrice) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_FALSE(stores->ledger().IncreaseFunds("coins", 100).IsError());
    EXPECT_EQ(BuyLabel("GunJetRange"), "Buy 60");
    Tap("BuyGunJetRange");
    EXPECT_EQ(SavedInt("GunJetRange"), 1);
    EXPECT_EQ(Gears(), 40);
    EXPECT_EQ(TextNamed("RowLevel")->text.empty(), false);
    EXPECT_EQ(BuyLabel("GunJetRange"), "Buy 120");
    // Level 2 costs more than is left: nothing changes and the player is told why.
    Tap("BuyGunJetRange");
    EXPECT_EQ(SavedInt("GunJetRange"), 1);
    EXPECT_EQ(Gears(), 40);
    EXPECT_NE(TextNamed("ShopMessage")->text, "");
}

TEST_F(UpgradeShopTest, TheBeamStunAndTheTopLevelFollowTheirOwnRules) {
    UpgradeShopControl* shop = Open("Upgrade");
    ASSERT_NE(shop, nullptr);
    ASSERT_FALSE(stores->ledger().IncreaseFunds("coins", 10000).IsError());
    Tap("TabBeam");
    EXPECT_EQ(shop->family(), "Beam");
    Tap("BuyBeamStun");
    EXPECT_EQ(SavedInt("BeamStun"), 1);
    ASSERT_FALSE(save().Save(5, "BeamRange").IsError());
    shop->ShowFamily("Beam");
    game.world.RunFrames(1);
    EXPECT_EQ(BuyLabel("BeamRange"), "Max");
    EXPECT_EQ(shop->BuyNext("BeamRange"), "Already at the top level.");
    EXPECT_EQ(SavedInt("BeamRange"), 5);
}

} // namespace
} // namespace vh
