// Templates, prefab nesting, references and Instantiate.
#include "platform/assets/ContentFixture.h"

#include <gmock/gmock.h>

namespace vh::test {
namespace {

using ::testing::HasSubstr;

// Follows prefabs from file to live object. Load builds a dormant template hidden from the scene
// and keeps it in a cache; Instantiate copies a template, or a live object, and wakes the copy.
// References that point into the copied tree are redirected to the copy, while those that point
// outside keep their target. The tests go from single field values through caching, nesting and
// copying to files that are refused. Child gives null for a path that is not found, so its result
// is checked before use where the tree's shape is in doubt.
SceneObject* Child(SceneObject& parent, std::string_view path) {
    Transform* t = parent.transform().Find(path);
    return t ? &t->sceneObject() : nullptr;
}

TEST_F(ContentTest, EveryFieldKindLoads) {
    auto loaded = resources().Load("Prefabs/AllKinds");
    ASSERT_FALSE(loaded.IsError()) << loaded.GetError().message;
    auto probes = loaded.Value()->GetComponents<Probe>();
    // Both probes sit on the root and are told apart by their order. The assertion stops the test
    // before a wrong count could be indexed.
    ASSERT_EQ(probes.size(), 2u);
    const Probe& p = *probes[0];
    EXPECT_EQ(p.count, 42);
    EXPECT_FLOAT_EQ(p.range, 2.5f);
    EXPECT_DOUBLE_EQ(p.precise, 0.125);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "all");
    EXPECT_EQ(p.kind, _Kind::Gamma);
    EXPECT_EQ(p.size, Vector2(1, 2));
    EXPECT_EQ(p.offset, Vector3(1, 2, 3));
    EXPECT_NEAR(Quaternion::Angle(p.turn, Quaternion::Euler(0, 90, 0)), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.tint.r, 1.0f);
    // Colour channels are bytes divided by 255: 128 gives about 0.502 and 64 about 0.251.
    EXPECT_NEAR(p.tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(p.tint.a, 64 / 255.0f, 1e-6f);
    EXPECT_EQ(p.icon.name, "Icons/Cannon");
    ASSERT_EQ(p.grid.size(), 2u);
    EXPECT_EQ(p.grid[0], (std::vector<float>{1, 2}));
    ASSERT_EQ(p.stats.size(), 2u);
    EXPECT_FLOAT_EQ(p.stats[0].damage, 3.0f);
    EXPECT_EQ(p.stats[0].cost, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(p.stats[0].crit.chance, 0.25f);
    EXPECT_FLOAT_EQ(p.stats[0].crit.dmgMultiplier, 2.0f) << "unauthored record fields keep their defaults";
    EXPECT_FLOAT_EQ(p.stats[1].damage, 1.0f);
    const Probe& q = *probes[1];
    EXPECT_EQ(q.kind, _Kind::Beta) << "an enum by number";
    EXPECT_EQ(q.count, 8) << "8.0 is a whole number";
    EXPECT_FLOAT_EQ(q.tint.a, 1.0f);
    EXPECT_FLOAT_EQ(q.turn.w, 1.0f) << "a quaternion is normalised";
    EXPECT_FALSE(q.enabled());
    Tower* tower = loaded.Value()->GetComponent<Tower>();
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->unitName, "Cannon") << "a field taken over from the base";
    EXPECT_FLOAT_EQ(tower->defaultHP, 25.0f);
    EXPECT_EQ(tower->level, 2);
}

TEST_F(ContentTest, TemplatesAreLoadedOnceAndHiddenFromTheScene) {
    world.CreateScene("Game");
    auto first = resources().Load("Prefabs/Turret");
    ASSERT_FALSE(first.IsError()) << first.GetError().message;
    auto second = resources().Load("Prefabs/Turret");
    ASSERT_FALSE(second.IsError());
    // Compares addresses: the second load must hand out the very same template, not an equal one.
    EXPECT_EQ(first.Value(), second.Value());
    EXPECT_TRUE(resources().IsLoaded("Prefabs/Muzzle")) << "a nested prefab joins the same cache";
    EXPECT_EQ(world.FindObject("Turret"), nullptr);
    // The argument true takes in inactive objects as well, so an empty result means the template
    // is hidden and not merely switched off.
    EXPECT_TRUE(world.FindObjectsOfType<Probe>(true).empty());
    EXPECT_TRUE(ProbeEvents().empty()) << "templates are data: they never wake";
    // Start is put off until a frame runs, so frames have to pass before its absence proves
    // anything.
    world.RunFrames(3);
    EXPECT_TRUE(ProbeEvents().empty());
    EXPECT_TRUE(first.Value()->IsDormant());
}

TEST_F(ContentTest, TypedLoadFindsTheRootComponent) {
    auto db = resources().Load<Probe>("DB/TowerDB");
    ASSERT_FALSE(db.IsError()) << db.GetError().message;
    ASSERT_EQ(db.Value()->list.size(), 2u);
    auto turret = resources().Load("Prefabs/Turret");
    ASSERT_FALSE(turret.IsError());
    // The database was loaded first and pulled the turret in through its reference. Equal
    // addresses show that the later Load found that same template in the cache.
    EXPECT_EQ(db.Value()->list[0].Get(), turret.Value()->GetComponent<Probe>()) << "a prefab reference is the template";
    auto wrong = resources().Load<Tower>("DB/TowerDB");
    // The file itself is sound and already cached; it is the request for a Tower that fails,
    // because the root has a Probe instead.
    ASSERT_TRUE(wrong.IsError());
    EXPECT_THAT(wrong.GetError().message, HasSubstr("has no Tower component"));
}

TEST_F(ContentTest, NestedPrefabsAndInternalReferencesResolveInsideTheTemplate) {
    auto loaded = resources().Load("Prefabs/Turret");
    ASSERT_FALSE(loaded.IsError()) << loaded.GetError().message;
    SceneObject& root = *loaded.Value();
    EXPECT_EQ(root.layer, 29);
    EXPECT_EQ(root.tag, "Tower");
    SceneObject* barrel = Child(root, "Barrel");
    // The nested copy of Prefabs/Muzzle goes by the name the instance gives it, not the prefab's
    // own.
    SceneObject* muzzle = Child(root, "TurretMuzzle");
    ASSERT_TRUE(barrel && muzzle);
    Probe& rootProbe = *root.GetComponent<Probe>();
    EXPECT_EQ(rootProbe.partner.Get(), barrel->GetComponent<Probe>());
    EXPECT_EQ(rootProbe.anchor.Get(), &barrel->transform());
    EXPECT_EQ(rootProbe.stats[0].effect.Get(), barrel) << "references inside records";
    // Parent and child refer to each other here, so references have to be resolved once both
    // objects exist.
    EXPECT_EQ(barrel->GetComponent<Probe>()->target.Get(), &root);
    Probe& muzzleProbe = *muzzle->GetComponent<Probe>();
    EXPECT_EQ(muzzleProbe.count, 7) << "the instance overrides the nested prefab's field";
    EXPECT_EQ(muzzleProbe.label, "muzzle") << "and keeps the others";
    EXPECT_EQ(muzzleProbe.target.Get(), Child(*muzzle, "Flash")) << "the nested copy points at its own child";
    EXPECT_EQ(muzzle->transform().localPosition(), Vector3(0, 1, 1));
}

// Two instances of a prefab with a nested prefab: each one's references point inside itself.
TEST_F(ContentTest, InstancesAreIndependentTreesWithTheirOwnReferences) {
    world.CreateScene("Game");
    auto loaded = resources().Load("Prefabs/Turret");
    ASSERT_FALSE(loaded.IsError()) << loaded.GetError().message;
    SceneObject& tmpl = *loaded.Value();
    // One copy is unturned and the other turned by 90 degrees, so the position check further down
    // also covers how the root's rotation carries over to its children.
    SceneObject* copies[2] = {Instantiate(tmpl, Vector3(1, 0, 0), Quaternion::identity()),
                              Instantiate(tmpl, Vector3(-1, 0, 0), Quaternion::Euler(0, 90, 0))};
    ASSERT_NE(copies[0], copies[1]);
    for (SceneObject* copy : copies) {
        SCOPED_TRACE(copy->transform().position().x);
        EXPECT_FALSE(copy->IsDormant());
        EXPECT_EQ(copy->layer, 29);
        EXPECT_EQ(copy->transform().localScale(), Vector3(2, 2, 2));
        SceneObject* barrel = Child(*copy, "Barrel");
        SceneObject* muzzle = Child(*copy, "TurretMuzzle");
        ASSERT_TRUE(barrel && muzzle);
        Probe& probe = *copy->GetComponent<Probe>();
        EXPECT_EQ(probe.partner.Get(), barrel->GetComponent<Probe>());
        EXPECT_EQ(probe.anchor.Get(), &barrel->transform());
        EXPECT_EQ(probe.stats[0].effect.Get(), barrel);
        EXPECT_EQ(probe.stats[0].cost, (std::vector<int>{10, 2}));
        ASSERT_EQ(probe.list.size(), 2u);
        EXPECT_EQ(probe.list[0].Get(), barrel->GetComponent<Probe>());
        // The turret's list mixes both kinds of reference: entry 0 points into the tree and must
        // follow the copy, entry 1 points at the separate Muzzle template and must stay there,
        // even though the tree holds a nested copy of that prefab.
        auto muzzleTemplate = resources().Load("Prefabs/Muzzle");
        ASSERT_FALSE(muzzleTemplate.IsError());
        EXPECT_EQ(probe.list[1].Get(), muzzleTemplate.Value()->GetComponent<Probe>()) << "outside references stay";
        EXPECT_EQ(barrel->GetComponent<Probe>()->target.Get(), copy);
        EXPECT_EQ(muzzle->GetComponent<Probe>()->target.Get(), Child(*muzzle, "Flash"));
        EXPECT_FALSE(Child(*muzzle, "Flash")->activeSelf());
    }
    EXPECT_NEAR(Vector3::Distance(copies[1]->transform().position(), Vector3(-1, 0, 0)), 0.0f, 1e-5f);
    // The offset (0, 2, 1) already includes the root's scale of 2, so the barrel's local position
    // is (0, 1, 0.5). Turned by 90 degrees about y it becomes (1, 2, 0), which puts the barrel at
    // (0, 2, 0).
    EXPECT_NEAR(Vector3::Distance(Child(*copies[1], "Barrel")->transform().position(),
                                  Vector3(-1, 0, 0) + Quaternion::Euler(0, 90, 0) * Vector3(0, 2, 1)),
                0.0f, 1e-4f);
    // Writing to one copy must leave both the other copy and the template at 3, which shows that
    // they share no field storage.
    copies[0]->GetComponent<Probe>()->count = 100;
    EXPECT_EQ(copies[1]->GetComponent<Probe>()->count, 3);
    EXPECT_EQ(tmpl.GetComponent<Probe>()->count, 3);
    // Three probes per copy: on the root, the barrel and the muzzle.
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 2u * 3u) << "active probes of both copies, none of the template";
}

TEST_F(ContentTest, InstantiateWakesTheWholeTreeBeforeAnyStart) {
    world.CreateScene("Game");
    auto loaded = resources().Load("Prefabs/Turret");
    ASSERT_FALSE(loaded.IsError());
    Instantiate(*loaded.Value());
    // Taken before any frame runs: Awake is called within Instantiate itself.
    std::vector<std::string> woken = ProbeEvents();
    EXPECT_EQ(woken, (std::vector<std::string>{"Awake Turret", "Awake Barrel", "Awake TurretMuzzle"}))
        << "depth first in file order; the inactive Flash has no probe";
    world.StepFrame(1.0 / 60);
    // Three Awake calls followed by three Start calls, so index 3 is the first Start.
    EXPECT_EQ(ProbeEvents().size(), 6u);
    EXPECT_EQ(ProbeEvents()[3], "Start Turret");
}

TEST_F(ContentTest, TemplateChangesReachLaterInstances) {
    world.CreateScene("Game");
    auto loaded = resources().Load("Prefabs/Turret");
    ASSERT_FALSE(loaded.IsError());
    SceneObject* before = Instantiate(*loaded.Value());
    loaded.Value()->GetComponent<Probe>()->count = 99;
    // Reaches an element of a list inside a record inside a list, so the later instance must copy
    // nested values from the template's current state.
    loaded.Value()->GetComponent<Probe>()->stats[0].cost[0] = 55;
    SceneObject* after = Instantiate(*loaded.Value());
    EXPECT_EQ(before->GetComponent<Probe>()->count, 3);
    EXPECT_EQ(after->GetComponent<Probe>()->count, 99);
    EXPECT_EQ(after->GetComponent<Probe>()->stats[0].cost[0], 55);
    auto again = resources().Load("Prefabs/Turret");
    ASSERT_FALSE(again.IsError());
    EXPECT_EQ(again.Value()->GetComponent<Probe>()->count, 99) << "the cache hands out the changed template";
}

TEST_F(ContentTest, InstantiateCopiesALiveObjectWithItsCurrentValues) {
    world.CreateScene("Game");
    SceneObject* live = world.CreateObject("Live");
    SceneObject* child = world.CreateObject("Part", &live->transform());
    Probe* probe = live->AddComponent<Probe>();
    probe->count = 12;
    // One reference to a child and one to the probe itself: both lie inside the tree to be copied
    // and must come out pointing into the copy.
    probe->target = child;
    probe->list = {probe};
    probe->notAuthored = 5;
    Tower* tower = live->AddComponent<Tower>();
    tower->unitName = "Live tower";
    tower->SetEnabled(false);
    // Given a component, Instantiate copies the whole object with its children and returns the
    // matching component of the copy.
    Probe* copyProbe = Instantiate(*probe, Vector3(3, 0, 0), Quaternion::identity());
    ASSERT_NE(copyProbe, nullptr);
    SceneObject& copy = copyProbe->sceneObject();
    EXPECT_NE(&copy, live);
    EXPECT_EQ(copyProbe->count, 12);
    EXPECT_EQ(copyProbe->target.Get(), Child(copy, "Part"));
    EXPECT_EQ(copyProbe->list[0].Get(), copyProbe);
    EXPECT_EQ(copyProbe->notAuthored, 0) << "only registered fields are copied";
    Tower* copyTower = copy.GetComponent<Tower>();
    ASSERT_NE(copyTower, nullptr);
    EXPECT_EQ(copyTower->unitName, "Live tower");
    // The enabled state is carried over although no Describe lists it.
    EXPECT_FALSE(copyTower->enabled());
}

TEST_F(ContentTest, PrefabsMayReferToEachOther) {
    // Cannon1 refers to Cannon2, which refers back. Such a ring of references loads, unlike a ring
    // of nested prefabs, which could never be built to an end.
    auto first = resources().Load<Tower>("Towers/Cannon1");
    ASSERT_FALSE(first.IsError()) << first.GetError().message;
    auto second = resources().Load<Tower>("Towers/Cannon2");
    ASSERT_FALSE(second.IsError());
    ASSERT_EQ(first.Value()->nextLevelTowerList.size(), 1u);
    EXPECT_EQ(first.Value()->nextLevelTowerList[0].Get(), second.Value());
    EXPECT_EQ(second.Value()->prevLevelTower.Get(), first.Value());
}

struct BrokenResource {
    const char* path;
    // Fragments the one error message must contain; they are looked for separately, in any order.
    std::vector<const char*> expected;
};

TEST_F(ContentTest, BrokenResourcesAreRefusedWhole) {
    // Paths with a parent step, a leading slash or an empty segment are turned down for their
    // form, with a different message from that for a file that does not exist.
    const BrokenResource cases[] = {
        {"Prefabs/Nope", {"Prefabs/Nope.json: file not found"}},
        {"Broken/CycleA",
         {"CycleA.json: /children/0/prefab:",
          "prefab nesting cycle: 'Broken/CycleA' -> 'Broken/CycleB' -> 'Broken/CycleA'"}},
        {"Broken/WrongType", {"WrongType.json: /components/0/flag: expected true or false, got \"yes\""}},
        {"../scenes/Main", {"invalid content path"}},
        {"/etc/passwd", {"invalid content path"}},
        {"Prefabs//Turret", {"invalid content path"}},
    };
    for (const BrokenResource& c : cases) {
        SCOPED_TRACE(c.path);
        int objects = world.ObjectCount();
        auto loaded = resources().Load(c.path);
        ASSERT_TRUE(loaded.IsError());
        for (const char* fragment : c.expected)
            EXPECT_THAT(loaded.GetError().message, HasSubstr(fragment));
        EXPECT_EQ(world.ObjectCount(), objects);
        // Nothing has been loaded before in this test, so zero also means that prefabs visited on
        // the way, such as CycleB while loading CycleA, were not left in the cache.
        EXPECT_EQ(resources().templateCount(), 0);
    }
}

} // namespace
} // namespace vh::test
