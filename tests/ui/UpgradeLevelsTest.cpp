// The bought upgrade levels: shop items to saved keys, the tables written into the tower database, the
// mended GunJet cooldown, the refused downgrade, and the Atom tables of the ability bar.
#include "ui/UpgradeLevels.h"

#include "platform/World.h"
#include "platform/store/Shop.h"
#include "platform/store/StoreTestSupport.h"
#include "powers/Ability.h"
#include "ui/UIAbilityButton.h"
#include "units/UnitTower.h"

#include <gtest/gtest.h>

namespace vh::test {
namespace {

// Follows bought upgrade levels from shop item to gameplay value. ParseItem splits an item id into
// a saved key and a level, Attach lets the shop store that level or refuse a lower one, and Apply
// writes one level per key into the towers' first stat blocks. ApplyAtomLevels does the like for
// an ability. The tower tests start from marker values such as 99 and 77, so a field that was
// written can be told from one left alone. KeyIndex turns a key's name into its slot in the level
// array.
int KeyIndex(const char* key) {
    for (size_t i = 0; i < UpgradeLevels::kTowerKeyCount; ++i)
        if (std::string(key) == UpgradeLevels::kTowerKeys[i])
            return static_cast<int>(i);
    // The failure does not stop the test, so slot 0 is returned as an index the caller can still
    // use.
    ADD_FAILURE() << key;
    return 0;
}

// Twenty-eight towers whose first stat blocks hold values no table writes.
struct TowerDatabase : ::testing::Test {
    World world;
    std::vector<UnitTower*> db;
    // All zero, the levels of a fresh save.
    UpgradeLevels::TowerLevels levels{};

    void SetUp() override {
        world.CreateScene("Database");
        // Towers stand in blocks of four tiers per family, and Apply finds them by position:
        // GunJet from 0, Cannon from 8, Laser from 12. Position 10 is therefore the Cannon's third
        // tier.
        for (int i = 0; i < 28; ++i) {
            auto* t = world.CreateObject("tower" + std::to_string(i))->AddComponent<UnitTower>();
            UnitStat s;
            s.range = 99.0f;
            s.damageMin = 77.0f;
            s.damageMax = 88.0f;
            s.cooldown = 9.0f;
            s.crit.chance = 0.9f;
            s.stun.chance = 0.9f;
            // Two equal blocks, so a write that reaches past the first one shows.
            t->stats = {s, s};
            db.push_back(t);
        }
    }
    UnitStat& First(int position) { return db[position]->stats.front(); }
};

TEST_F(TowerDatabase, AFreshSaveWritesTheLevelZeroValues) {
    UpgradeLevels::Apply(db, levels);
    const float cannonRanges[] = {4.0f, 4.4f, 4.8f, 5.2f};
    for (int tier = 0; tier < 4; ++tier) {
        EXPECT_FLOAT_EQ(First(8 + tier).range, cannonRanges[tier]);
        EXPECT_FLOAT_EQ(First(8 + tier).cooldown, 1.0f);
        // Level zero is written too: the 0.9 from the setup must become 0, not stay.
        EXPECT_EQ(First(8 + tier).crit.chance, 0.0f);
        EXPECT_EQ(First(8 + tier).stun.chance, 0.0f);
        // Only the first block.
        EXPECT_EQ(db[8 + tier]->stats[1].range, 99.0f);
    }
    // Applying again gives the same.
    UpgradeLevels::Apply(db, levels);
    EXPECT_FLOAT_EQ(First(10).range, 4.8f);
}

TEST_F(TowerDatabase, LevelsBecomeFactorsOfEachTiersBase) {
    struct Case {
        const char* key;
        int level;
        int position;
        float UnitStat::*field;
        float expected;
    };
    // Expected values are the tier's base times the level's factor: CannonRange 1 on the third
    // tier is 4.8 * 1.07 = 5.136, and GunJetCooldown 2 is 0.2 * 0.86 = 0.172.
    const Case cases[] = {
        {"CannonRange", 1, 10, &UnitStat::range, 5.136f},
        {"SunrayCooldown", 5, 20, &UnitStat::cooldown, 1.1f},
        {"SunrayCooldown", 5, 23, &UnitStat::cooldown, 1.1f},
        {"BeamDamage", 4, 25, &UnitStat::damageMin, 70.3f},
        {"BeamDamage", 4, 25, &UnitStat::damageMax, 81.4f},
        // The GunJet's cooldown levels are factors of its 0.2 s like every other family's.
        {"GunJetCooldown", 0, 0, &UnitStat::cooldown, 0.2f},
        {"GunJetCooldown", 2, 1, &UnitStat::cooldown, 0.172f},
        {"GunJetCooldown", 5, 3, &UnitStat::cooldown, 0.11f},
    };
    // The cases share one database without a reset. BeamDamage 4 is applied twice in a row and
    // damageMax must still be 81.4, so a call has to start from the base and not from the last
    // result.
    for (const Case& c : cases) {
        levels = {};
        levels[KeyIndex(c.key)] = c.level;
        UpgradeLevels::Apply(db, levels);
        EXPECT_FLOAT_EQ(First(c.position).*c.field, c.expected) << c.key << " " << c.level;
    }
    levels = {};
    // Keys must be spelled exactly as in kTowerKeys, or KeyIndex fails the test. Level 3 gives
    // 0.13 here and 0.11 for the Cannon, so families do not share one crit table.
    levels[KeyIndex("GunJetCrift")] = 3;
    levels[KeyIndex("CannonCrift")] = 3;
    levels[KeyIndex("SlowDamage")] = 1;
    levels[KeyIndex("SlowTime")] = 4;
    UpgradeLevels::Apply(db, levels);
    EXPECT_FLOAT_EQ(First(2).crit.chance, 0.13f);
    EXPECT_FLOAT_EQ(First(9).crit.chance, 0.11f);
    EXPECT_FLOAT_EQ(First(5).slow.slowMultiplier, 0.6175f);
    EXPECT_FLOAT_EQ(First(5).slow.duration, 1.43f);
}

TEST_F(TowerDatabase, ALevelOutsideTheTableLeavesThatKeyAlone) {
    // Tower levels end at 5, so 6 has no entry: the damage keeps its markers 77 and 88, while the
    // range and cooldown of the same towers are still written.
    levels[KeyIndex("LaserDamage")] = 6;
    levels[KeyIndex("LaserRange")] = 2;
    UpgradeLevels::Apply(db, levels);
    for (int p = 12; p < 16; ++p) {
        EXPECT_EQ(First(p).damageMin, 77.0f);
        EXPECT_EQ(First(p).damageMax, 88.0f);
    }
    EXPECT_FLOAT_EQ(First(12).range, 4.52f);
    EXPECT_FLOAT_EQ(First(12).cooldown, 1.0f);
}

TEST_F(TowerDatabase, AShorterDatabaseIsLeftAsAuthored) {
    // Nine towers would still cover the first two families, but a database that is too short must
    // be left whole, not written in part.
    db.resize(9);
    UpgradeLevels::Apply(db, levels);
    for (UnitTower* t : db)
        EXPECT_EQ(t->stats.front().range, 99.0f);
}

TEST(UpgradeItems, ItemIdsNameAKeyAndALevel) {
    struct Case {
        const char* id;
        bool valid;
        const char* key;
        int level;
    };
    // The item id BeamStuns3 carries an s that the saved key BeamStun lacks, so BeamStun3 is no
    // item. AtomDamage goes up to 10, which needs both digits read as the level; the other keys
    // stop at 5.
    const Case cases[] = {
        {"BeamStuns3", true, "BeamStun", 3},
        {"CannonDamage2", true, "CannonDamage", 2},
        {"AtomDamage10", true, "AtomDamage", 10},
        {"AtomRange5", true, "AtomRange", 5},
        {"BeamStun3", false, "", 0},
        {"CannonDamage6", false, "", 0},
        {"AtomRange6", false, "", 0},
        {"CannonDamage", false, "", 0},
        {"Refill", false, "", 0},
        {"Coins500", false, "", 0},
    };
    for (const Case& c : cases) {
        auto item = UpgradeLevels::ParseItem(c.id);
        ASSERT_EQ(item.has_value(), c.valid) << c.id;
        if (item) {
            EXPECT_EQ(item->key, c.key);
            EXPECT_EQ(item->level, c.level);
        }
    }
}

TEST(UpgradeItems, TheShopSavesTheLevelAndRefusesADowngradeBeforeTakingGears) {
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "upgrades.db");
    Shop shop(stores->database(), stores->ledger(),
              {{"CannonDamage2", "Cannon damage 2", 100, true},
               {"CannonDamage5", "Cannon damage 5", 200, true},
               {"BeamStuns3", "Beam stun 3", 50, true}});
    // Has to come before the purchases, since it ties the shop's items to the saved levels.
    UpgradeLevels::Attach(shop, stores->saveStore());
    ASSERT_FALSE(stores->ledger().IncreaseFunds("coins", 1000).IsError());
    // Level 4 lies between the two Cannon items on sale: 2 would be a downgrade, 5 is an upgrade.
    ASSERT_FALSE(stores->saveStore().Save(4, "CannonDamage").IsError());

    PurchaseResult lower = shop.Purchase("CannonDamage2");
    EXPECT_EQ(lower.status, PurchaseStatus::Refused);
    EXPECT_FALSE(lower.message.empty());
    // The refusal comes before payment, so balance and saved level are both unchanged.
    EXPECT_EQ(stores->ledger().GetBalance("coins"), 1000);
    EXPECT_EQ(stores->saveStore().LoadInt("CannonDamage").Value(), 4);

    EXPECT_TRUE(shop.Purchase("CannonDamage5").bought());
    EXPECT_EQ(stores->saveStore().LoadInt("CannonDamage").Value(), 5);
    EXPECT_TRUE(shop.Purchase("BeamStuns3").bought());
    EXPECT_EQ(stores->saveStore().LoadInt("BeamStun").Value(), 3);
    // 1000 - 200 - 50; the refused item cost nothing.
    EXPECT_EQ(stores->ledger().GetBalance("coins"), 750);
}

TEST(AtomLevels, TheTablesWriteTheFirstAbility) {
    Ability atom;
    atom.effect.damageMin = 1.0f;
    atom.effect.damageMax = 2.0f;
    // Damage level 10 is the last of its table and replaces the authored 1 and 2 outright. Radius
    // and cooldown are factors of the level zero values: 4 * 1.23 = 4.92 and 120 * 0.35 = 42.
    UIAbilityButton::ApplyAtomLevels(atom, 2, 10, 5, 1);
    EXPECT_FLOAT_EQ(atom.aoeRadius, 4.92f);
    EXPECT_FLOAT_EQ(atom.effect.damageMin, 7000.0f);
    EXPECT_FLOAT_EQ(atom.effect.damageMax, 7100.0f);
    EXPECT_FLOAT_EQ(atom.cooldown, 42.0f);
    EXPECT_FLOAT_EQ(atom.effect.stunChance, 0.1f);

    Ability authored;
    authored.effect.damageMin = 1.0f;
    authored.effect.damageMax = 2.0f;
    // Damage level 11 is past the table, so the authored damage stays, while the zero levels still
    // write radius 4 and cooldown 120.
    UIAbilityButton::ApplyAtomLevels(authored, 0, 11, 0, 0);
    EXPECT_EQ(authored.effect.damageMin, 1.0f);
    EXPECT_EQ(authored.effect.damageMax, 2.0f);
    EXPECT_FLOAT_EQ(authored.aoeRadius, 4.0f);
    EXPECT_FLOAT_EQ(authored.cooldown, 120.0f);
}

} // namespace
} // namespace vh::test
