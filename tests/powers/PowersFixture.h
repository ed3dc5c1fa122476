// A level with game control, resources (Gold 100, Crystal 10), a perk manager and an ability manager, whose
// databases are the test's own records. Saved perks go to a store in a scratch folder.
#pragma once

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "core/RunState.h"
#include "platform/store/StoreTestSupport.h"
#include "powers/AbilityManager.h"
#include "powers/PerkManager.h"
#include "powers/PowerHooks.h"
#include "support/GameWorld.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace vh::test {

struct PowersFixture : ::testing::Test {
    GameWorld g;
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "prefs.db");
    // Deques, so the hub's pointers into them stay put while a test adds records.
    std::deque<Perk> perkDB;
    std::deque<Ability> abilityDB;
    SceneObject* root = nullptr;
    GameControl* control = nullptr;
    PerkManager* perks = nullptr;
    AbilityManager* abilities = nullptr;

    void SetUp() override {
        g.world.CreateScene("Level");
        PerkManager::preferenceStore = stores ? &stores->preferences() : nullptr;
    }
    void TearDown() override {
        PowerHooks::Reset();
        PerkManager::preferenceStore = nullptr;
    }

    Perk& AddPerk(int id, _PerkType type, const std::function<void(Perk&)>& author = {}) {
        Perk& p = perkDB.emplace_back();
        p.ID = id;
        p.name = "Perk" + std::to_string(id);
        p.type = type;
        if (author)
            author(p);
        return p;
    }
    Ability& AddAbility(int id, const std::function<void(Ability&)>& author = {}) {
        Ability& a = abilityDB.emplace_back();
        a.ID = id;
        a.name = "Ability" + std::to_string(id);
        if (author)
            author(a);
        return a;
    }

    // Wakes the level the way a loaded scene does; the managers come up through game control.
    void Level(const std::function<void(PerkManager&)>& authorPerks = {},
               const std::function<void(AbilityManager&)>& authorAbilities = {}, bool withAbilities = true) {
        g.run().dbInit = true;
        for (Perk& p : perkDB)
            g.run().perkDBList.push_back(&p);
        for (Ability& a : abilityDB)
            g.run().abilityDBList.push_back(&a);
        root = g.world.CreateObject("level", nullptr, Creation::Dormant);
        control = root->AddComponent<GameControl>();
        control->levelID = 3;
        ResourceManager* rm = root->AddComponent<ResourceManager>();
        rm->startingValueList = {100, 10};
        perks = root->AddComponent<PerkManager>();
        if (authorPerks)
            authorPerks(*perks);
        if (withAbilities) {
            abilities = root->AddComponent<AbilityManager>();
            if (authorAbilities)
                authorAbilities(*abilities);
        }
        g.world.Wake(*root);
    }
    std::vector<int> Resources() const {
        std::vector<int> values;
        for (const Rsc& r : ResourceManager::GetResourceList())
            values.push_back(r.value);
        return values;
    }
};

} // namespace vh::test
