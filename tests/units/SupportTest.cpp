// Support buffs (strongest wins, lost on leaving the range or the supporter's death) and ability boosts.
#include "platform/physics/SphereCollider.h"
#include "support/UnitFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace vh {
namespace {

using test::UnitFixture;

// Towers built here sit on the tower layer and also have that layer as their target mask, because
// a supporter looks for other towers and not for creeps. Each gets a small collider for that
// search to find.
class SupportTest : public UnitFixture {
protected:
    UnitTower* Placed(const char* name, Vector3 pos, UnitStat stat = {}) {
        return Make<UnitTower>(name, stat, [&](UnitTower& t) {
            t.sceneObject().layer = Kelvo::GetLayerTower();
            t.transform().SetPosition(pos);
            t.sceneObject().AddComponent<SphereCollider>()->SetRadius(0.4f);
            t.maskTarget = 1u << Kelvo::GetLayerTower();
        });
    }
    // A supporter is a placed tower whose support routine is started by hand. Its range is 5, so a
    // gun 2 units away is covered and one 20 units away is not.
    UnitTower* Supporter(const char* name, Vector3 pos, float damageBuff, float rangeBuff = 0.0f) {
        UnitStat s;
        s.range = 5;
        s.buff.damageBuff = damageBuff;
        s.buff.rangeBuff = rangeBuff;
        UnitTower* t = Placed(name, pos, s);
        t->StartRoutine(t->SupportRoutine());
        return t;
    }
};

TEST_F(SupportTest, TheStrongestBuffWinsAndTheNextTakesOverWhenItDies) {
    UnitTower* gun = Placed("gun", {0, 0, 0});
    Supporter("weak", {2, 0, 0}, 0.2f);
    UnitTower* strong = Supporter("strong", {-2, 0, 0}, 0.3f);
    Run(0.2f);
    EXPECT_FLOAT_EQ(gun->damageBuffMul, 0.3f);
    // No frame runs between the kill and the check, so the hand-over from 0.3 to 0.2 has to happen
    // inside Destroyed and not at the next scan of the weaker supporter.
    strong->Destroyed(0.0f);
    EXPECT_FLOAT_EQ(gun->damageBuffMul, 0.2f);
}

TEST_F(SupportTest, LeavingTheRangeLosesTheBuffWithinATenthOfASecond) {
    UnitTower* gun = Placed("gun", {0, 0, 0});
    Supporter("support", {2, 0, 0}, 0.25f);
    Run(0.2f);
    ASSERT_FLOAT_EQ(gun->damageBuffMul, 0.25f);
    gun->transform().SetPosition({20, 0, 0});
    Run(0.1f);
    EXPECT_FLOAT_EQ(gun->damageBuffMul, 0.0f);
    EXPECT_TRUE(gun->activeBuffList.empty());
}

TEST_F(SupportTest, SupportUnitsNeverTakeRangeBuffs) {
    UnitTower* a = Supporter("a", {0, 0, 0}, 0.1f, 0.5f);
    UnitTower* b = Supporter("b", {1, 0, 0}, 0.1f, 0.5f);
    // The plain gun is the control: it does receive the 0.5 range buff, so the zeros on a and b
    // come from their being supporters and not from a buff that was never handed out.
    UnitTower* gun = Placed("gun", {0, 0, 1});
    Run(0.3f);
    EXPECT_FLOAT_EQ(a->rangeBuffMul, 0.0f);
    EXPECT_FLOAT_EQ(b->rangeBuffMul, 0.0f);
    EXPECT_FLOAT_EQ(a->damageBuffMul, 0.1f) << "other values still apply, its own buff included";
    EXPECT_FLOAT_EQ(gun->rangeBuffMul, 0.5f);
}

// Every way a supporter leaves play or changes level: the buffed unit ends up with exactly the buffs of the
// supporters still there, read at their current level. A held record of a freed supporter reads freed memory
// (the sanitizer build and valgrind report it).
TEST_F(SupportTest, ABuffFollowsItsSupporterThroughUpgradesAndEveryWayOfLeaving) {
    // The action gets the fixture as well as the supporter, so a case can let time pass or reach
    // the world between its steps. The expected value is the gun's damage buff once everything has
    // settled.
    struct Case {
        const char* name;
        std::function<void(SupportTest&, UnitTower&)> act;
        float expected;
    };
    // The supporter gives 0.3 at first, 0.6 at its second stat level and 0.2 as the next tower,
    // while a weak one beside it gives 0.1 throughout. The four values differ, so the result tells
    // which supporter and which level the gun is reading; 0.1 means that only the weak one is
    // left.
    const Case cases[] = {
        {"next stat level", [](SupportTest&, UnitTower& s) { s.UpgradeToNextStat(); }, 0.6f},
        {"next stat level, then destroyed",
         [](SupportTest& f, UnitTower& s) {
             s.UpgradeToNextStat();
             f.Run(0.2f);
             s.Destroyed(0.0f);
         },
         0.1f},
        {"next tower", [](SupportTest&, UnitTower& s) { s.UpgradeToNextTower(0); }, 0.2f},
        {"sold", [](SupportTest&, UnitTower& s) { s.Sell(); }, 0.1f},
        {"destroyed as an object", [](SupportTest& f, UnitTower& s) { f.g.world.Destroy(&s.sceneObject()); }, 0.1f},
        {"deactivated", [](SupportTest&, UnitTower& s) { s.sceneObject().SetActive(false); }, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitTower* gun = Placed("gun", {0, 0, 0});
        Supporter("weak", {0, 0, 2}, 0.1f);

        UnitStat next;
        next.range = 5;
        next.buff.damageBuff = 0.2f;
        // Created dormant so that type and stats are in place before it wakes, then switched off
        // so that it serves as the upgrade's template and not as a third supporter in the scene.
        SceneObject* templObj = g.world.CreateObject("nextSupport", nullptr, Creation::Dormant);
        auto* templ = templObj->AddComponent<UnitTower>();
        templ->type = _TowerType::Support;
        templ->stats = {next};
        templObj->AddComponent<SphereCollider>()->SetRadius(0.4f);
        g.world.Wake(*templObj);
        templObj->SetActive(false);

        UnitStat first, second;
        first.range = second.range = 5;
        first.buff.damageBuff = 0.3f;
        second.buff.damageBuff = 0.6f;
        UnitTower* support = Placed("support", {2, 0, 0}, first);
        support->type = _TowerType::Support;
        support->stats.push_back(second);
        support->nextLevelTowerList = {templ};
        // Stats, type and upgrade list must be complete by this call. Nothing here starts the
        // support routine by hand as Supporter does; the 0.3 asserted below has to come from
        // initialising a tower of type Support.
        support->InitTower(7);
        Run(0.2f);
        ASSERT_FLOAT_EQ(gun->damageBuffMul, 0.3f);

        c.act(*this, *support);
        // Longer than a sale's deconstruction.
        Run(1.5f);
        EXPECT_FLOAT_EQ(gun->damageBuffMul, c.expected);
        gun->UpdateBuffStat();
        EXPECT_FLOAT_EQ(gun->damageBuffMul, c.expected) << "recomputing finds nothing stale";
        // All cases share one fixture, so each ends with a fresh scene and pool manager. Otherwise
        // the weak supporter of one case would still stand beside the gun of the next.
        g.world.UnloadScene(*g.world.activeScene());
        g.world.CreateScene("Level");
        ObjectPoolManager::Init();
    }
}

TEST_F(SupportTest, AbilityBoostsAddUpAndEndOnTheirOwnTimers) {
    UnitTower* gun = Placed("gun", {0, 0, 0});
    // The first boost runs from 0 to 2 s, the second from 1 to 3 s. The checks fall at 1.0 s (0.5
    // + 0.5), 2.1 s (only the second left) and 3.1 s (none), while the 10 s range boost is still
    // running.
    gun->ABBuffDamage(0.5f, 2.0f);
    Run(1.0f);
    gun->ABBuffDamage(0.5f, 2.0f);
    gun->ABBuffRange(0.25f, 10.0f);
    EXPECT_FLOAT_EQ(gun->dmgABMul, 1.0f);
    Run(1.1f);
    EXPECT_FLOAT_EQ(gun->dmgABMul, 0.5f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(gun->dmgABMul, 0.0f);
    EXPECT_FLOAT_EQ(gun->rangeABMul, 0.25f);
    EXPECT_FLOAT_EQ(gun->cdABMul, 0.0f);
}

TEST_F(SupportTest, SupportCreepsBuffTheCreepsAroundThem) {
    // The mask covers both the ground and the flying creep layer. With a range of 3, the grunt at
    // 2 units is reached and the creep at 9 is not.
    auto creep = [&](const char* name, Vector3 pos, float buff) {
        UnitStat s;
        s.range = 3;
        s.buff.hitBuff = buff;
        return Make<UnitCreep>(name, s, [&](UnitCreep& c) {
            c.sceneObject().layer = Kelvo::GetLayerCreep();
            c.transform().SetPosition(pos);
            c.sceneObject().AddComponent<SphereCollider>();
            c.maskTarget = (1u << Kelvo::GetLayerCreep()) | (1u << Kelvo::GetLayerCreepF());
        });
    };
    UnitCreep* healer = creep("healer", {0, 0, 0}, 0.4f);
    UnitCreep* grunt = creep("grunt", {2, 0, 0}, 0.0f);
    UnitCreep* far = creep("far", {9, 0, 0}, 0.0f);
    healer->StartRoutine(healer->SupportRoutine());
    Run(0.2f);
    EXPECT_FLOAT_EQ(grunt->hitBuffMod, 0.4f);
    EXPECT_FLOAT_EQ(far->hitBuffMod, 0.0f);
}

} // namespace
} // namespace vh
