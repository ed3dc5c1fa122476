// A weapon's effective stats with and without weapon perks, and its floors.
#include "fps/FPSWeapon.h"

#include "powers/PerkManager.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Checks that a weapon's effective cooldown, reload time and clip are its own stat scaled by one
// plus the global and matching specific perk bonuses, with times held at 0.05 s or more and the
// clip cut to whole rounds. Each row supplies the base stats, the bonuses and the expected
// results. The weapon is woken first, then a PerkManager is initialised and given the modifiers,
// and the getters are read last.
struct StatCase {
    float cooldown, reload, clip;
    float cdBonus, reloadBonus, clipBonus, specificCdBonus;
    float wantCooldown, wantReload;
    int wantClip;
    const char* what;
};

TEST(FPSWeaponStatsTest, PerkBonusesScaleTheBlockAndNeverGoBelowTheFloors) {
    const StatCase cases[] = {
        {0.5f, 2.0f, 10, 0, 0, 0, 0, 0.5f, 2.0f, 10, "no bonus"},
        {0.5f, 2.0f, 10, 0.2f, 0.5f, 0.5f, 0, 0.6f, 3.0f, 15, "positive bonuses lengthen and grow"},
        {0.5f, 2.0f, 10, -0.2f, -0.25f, 0, 0, 0.4f, 1.5f, 10, "a faster perk is authored negative"},
        {0.5f, 2.0f, 10, -0.2f, 0, 0, -0.2f, 0.3f, 2.0f, 10, "global and specific bonuses add"},
        {0.1f, 0.2f, 3, -0.9f, -0.95f, 0, 0, 0.05f, 0.05f, 3, "floors of 0.05 s"},
        {0.0f, 0.0f, 3, 0, 0, 0, 0, 0.05f, 0.05f, 3, "a zero block still waits the floor"},
        {0.5f, 2.0f, 3, 0, 0, 0.3f, 0, 0.5f, 2.0f, 3, "3.9 rounds is a clip of 3"},
    };
    for (const StatCase& c : cases) {
        // A new world for each row keeps one row's perk bonuses from reaching the next.
        test::GameWorld g;
        g.world.CreateScene("Level");
        SceneObject* o = g.world.CreateObject("weapon", nullptr, Creation::Dormant);
        auto* w = o->AddComponent<FPSWeapon>();
        w->prefabID = 7;
        w->stats[0].cooldown = c.cooldown;
        w->stats[0].reloadDuration = c.reload;
        w->stats[0].clipSize = c.clip;
        g.world.Wake(*o);
        auto* perks = g.world.CreateObject("perks")->AddComponent<PerkManager>();
        perks->Init();
        perks->globalFPSWeaponModifier.stats.cooldown = c.cdBonus;
        perks->globalFPSWeaponModifier.stats.reloadDuration = c.reloadBonus;
        perks->globalFPSWeaponModifier.stats.clipSize = c.clipBonus;
        PerkFPSWeaponModifier specific;
        specific.prefabID = 7;
        specific.stats.cooldown = c.specificCdBonus;
        perks->FPSWeaponModifierList.push_back(specific);
        PerkFPSWeaponModifier other;
        other.prefabID = 8;
        // Belongs to prefab 8 while the weapon is 7, so it must be ignored; applied, it would turn
        // a cooldown of 0.5 into 3.
        other.stats.cooldown = 5.0f;
        perks->FPSWeaponModifierList.push_back(other);
        // With -0.2 from each modifier the sum is taken first: 0.5 * (1 - 0.4) = 0.3, not 0.5 *
        // 0.8 * 0.8 = 0.32.
        EXPECT_FLOAT_EQ(w->GetCooldown(), c.wantCooldown) << c.what;
        EXPECT_FLOAT_EQ(w->GetReloadDuration(), c.wantReload) << c.what;
        EXPECT_EQ(w->GetClipSize(), c.wantClip) << c.what;
    }
}

} // namespace
} // namespace vh
