// Sibling order and the frame's dispatch order under heavy reparenting, checked against plain models.
#include "platform/World.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace vh {
namespace {

// Seeded, so a failing sequence repeats.
struct Lcg {
    uint32_t state;
    uint32_t Next(uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

std::vector<Transform*> Listed(const Transform& t) {
    std::vector<Transform*> out;
    for (Transform* child : t.children())
        out.push_back(child);
    return out;
}

std::vector<SceneObject*> Roots(const Scene& scene) {
    std::vector<SceneObject*> out;
    for (SceneObject* root : scene.GetRootObjects())
        out.push_back(root);
    return out;
}

// Children and roots are plain ordered lists in the model: a move appends, a sibling index erases and
// inserts at the clamped place. Thousands of moves in and out of a few long lists (a pool's) must keep every
// list, every index and every lookup by index exactly as the model has them.
TEST(SceneOrderTest, SiblingOrderAfterManyReparentingsMatchesAPlainList) {
    World world;
    Scene& scene = world.CreateScene("Order");
    std::vector<SceneObject*> holders;
    for (int i = 0; i < 3; ++i)
        holders.push_back(world.CreateObject("holder" + std::to_string(i)));
    // Index 3 stands for the scene's root list.
    std::map<int, std::vector<Transform*>> model;
    for (SceneObject* h : holders)
        model[3].push_back(&h->transform());
    std::vector<SceneObject*> items;
    std::map<Transform*, int> where;
    for (int i = 0; i < 120; ++i) {
        SceneObject* o = world.CreateObject("item" + std::to_string(i), &holders[i % 3]->transform());
        items.push_back(o);
        model[i % 3].push_back(&o->transform());
        where[&o->transform()] = i % 3;
    }
    Lcg rng{7};
    auto check = [&](int step) {
        for (int list = 0; list < 3; ++list) {
            const Transform& holder = holders[list]->transform();
            ASSERT_EQ(Listed(holder), model[list]) << "holder " << list << " after step " << step;
            ASSERT_EQ(holder.childCount(), static_cast<int>(model[list].size()));
            for (size_t i = 0; i < model[list].size(); ++i) {
                ASSERT_EQ(holder.GetChild(static_cast<int>(i)), model[list][i]) << "step " << step;
                ASSERT_EQ(model[list][i]->GetSiblingIndex(), static_cast<int>(i)) << "step " << step;
            }
        }
        std::vector<SceneObject*> roots;
        for (Transform* t : model[3])
            roots.push_back(&t->sceneObject());
        ASSERT_EQ(Roots(scene), roots) << "roots after step " << step;
        for (size_t i = 0; i < roots.size(); ++i)
            ASSERT_EQ(roots[i]->transform().GetSiblingIndex(), static_cast<int>(i));
    };
    for (int step = 0; step < 6000; ++step) {
        Transform* t = &items[rng.Next(static_cast<uint32_t>(items.size()))]->transform();
        auto& from = model[where[t]];
        const uint32_t op = rng.Next(10);
        if (op < 7) {
            // Mostly pool traffic: the longest-idle child (near the front) leaves, and returns at the end.
            if (op < 4 && !model[0].empty())
                t = model[0][rng.Next(std::min<uint32_t>(4, static_cast<uint32_t>(model[0].size())))];
            auto& old = model[where[t]];
            const int to = static_cast<int>(rng.Next(4));
            if (to == where[t])
                continue;
            old.erase(std::find(old.begin(), old.end(), t));
            model[to].push_back(t);
            where[t] = to;
            t->SetParent(to == 3 ? nullptr : &holders[to]->transform());
        } else {
            const int index = static_cast<int>(rng.Next(static_cast<uint32_t>(from.size() + 3))) - 1;
            from.erase(std::find(from.begin(), from.end(), t));
            const int clamped = std::clamp(index, 0, static_cast<int>(from.size()));
            from.insert(from.begin() + clamped, t);
            t->SetSiblingIndex(index);
        }
        if (step % 50 == 0)
            check(step);
    }
    check(6000);
}

// Deactivating a parent runs game code for each child in turn; a child that takes itself (or a sibling) out
// of the list while that walk is on must not make the walk pass over a sibling still there.
class LeavesOnDisable : public Component {
public:
    Transform* moveTo = nullptr;
    Transform* alsoMove = nullptr;
    std::vector<std::string>* journal = nullptr;
    void OnDisable() override {
        journal->push_back(sceneObject().name);
        if (alsoMove)
            alsoMove->SetParent(moveTo);
        if (moveTo)
            transform().SetParent(moveTo);
    }
};

TEST(SceneOrderTest, AWalkOverChildrenReachesEverySiblingWhileOthersLeave) {
    World world;
    world.CreateScene("Walk");
    SceneObject* parent = world.CreateObject("parent");
    SceneObject* away = world.CreateObject("away");
    away->SetActive(false);
    std::vector<std::string> journal;
    std::vector<LeavesOnDisable*> kids;
    for (int i = 0; i < 30; ++i) {
        SceneObject* o = world.CreateObject("c" + std::to_string(i), &parent->transform());
        kids.push_back(o->AddComponent<LeavesOnDisable>());
        kids.back()->journal = &journal;
    }
    // Every third child leaves while it is disabled; c10 also sends c11 away before the walk reaches it.
    for (int i = 0; i < 30; i += 3)
        kids[i]->moveTo = &away->transform();
    kids[10]->moveTo = &away->transform();
    kids[10]->alsoMove = &kids[11]->transform();
    parent->SetActive(false);
    // c11 is disabled by its move under an inactive parent, during c10's turn, and only then.
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i)
        expected.push_back("c" + std::to_string(i));
    EXPECT_EQ(journal, expected);
    EXPECT_FALSE(kids[11]->sceneObject().activeInHierarchy());
    std::vector<std::string> stayed;
    for (Transform* t : parent->transform().children())
        stayed.push_back(t->sceneObject().name);
    std::vector<std::string> expectedStayed;
    for (int i = 0; i < 30; ++i) {
        if (i % 3 != 0 && i != 10 && i != 11)
            expectedStayed.push_back("c" + std::to_string(i));
    }
    EXPECT_EQ(stayed, expectedStayed);
}

// Components with different hooks, so the three chains differ.
class FixedOnly : public Component {
public:
    void FixedUpdate() override {}
};
class UpdateAndLate : public Component {
public:
    void Update() override {}
    void LateUpdate() override {}
    void SetLate(bool on) { SetHookDispatched(kLateUpdate, on); }
    bool late = true;
};
class AllHooks : public Component {
public:
    void FixedUpdate() override {}
    void Update() override {}
    void LateUpdate() override {}
};

// What a walk over the whole scene in scene order puts in a hook's chain.
std::vector<Component*> SceneOrderOf(World& world, Component::Hook hook) {
    std::vector<Component*> out;
    world.ForEachObject(
        [&](SceneObject& o) {
            if (o.IsDormant())
                return;
            for (const auto& c : o.components()) {
                const bool fixed = dynamic_cast<FixedOnly*>(c.get()) || dynamic_cast<AllHooks*>(c.get());
                auto* ul = dynamic_cast<UpdateAndLate*>(c.get());
                const bool update = ul || dynamic_cast<AllHooks*>(c.get());
                const bool late = (ul && ul->late) || dynamic_cast<AllHooks*>(c.get());
                if ((hook == Component::kFixedUpdate && fixed) || (hook == Component::kUpdate && update) ||
                    (hook == Component::kLateUpdate && late))
                    out.push_back(c.get());
            }
        },
        true);
    return out;
}

// Creeps spawned from and returned to a pool, shots without hooks moving alongside, trees woken, nested,
// reordered and destroyed, hooks switched, a second scene and the DontDestroyOnLoad scene: after every frame
// the chains the frame walks must be exactly what a walk over the scene in order gives.
// A pool of a few dozen, and one of hundreds whose idle entries hold nothing (a search for a place in a chain
// passes them by the sibling list's marks, a word of 64 at a time).
void ChurnAgainstTheSceneWalk(int poolSize, uint32_t seed) {
    World world;
    Scene& first = world.CreateScene("First");
    SceneObject* keeper = world.CreateObject("keeper");
    keeper->AddComponent<AllHooks>();
    world.DontDestroyOnLoad(keeper);
    world.CreateObject("early")->AddComponent<UpdateAndLate>();
    SceneObject* pool = world.CreateObject("pool");
    pool->AddComponent<FixedOnly>();
    SceneObject* field = world.CreateObject("field");
    Scene& second = world.CreateScene("Second");
    world.SetActiveScene(second);
    SceneObject* other = world.CreateObject("other");
    other->AddComponent<UpdateAndLate>();
    world.SetActiveScene(first);
    std::vector<SceneObject*> live;
    Lcg rng{seed};
    auto make = [&](Transform* parent) {
        SceneObject* o = world.CreateObject("o", parent);
        switch (rng.Next(4)) {
        case 0:
            o->AddComponent<FixedOnly>();
            o->AddComponent<UpdateAndLate>();
            break;
        case 1:
            o->AddComponent<AllHooks>();
            break;
        case 2:
            break; // a shot: no hooks
        default:
            // A creep with a hooked child (its model).
            o->AddComponent<UpdateAndLate>();
            world.CreateObject("model", &o->transform())->AddComponent<FixedOnly>();
        }
        live.push_back(o);
    };
    for (int i = 0; i < poolSize; ++i)
        make(&pool->transform());
    auto check = [&](int frame) {
        for (Component::Hook hook : {Component::kFixedUpdate, Component::kUpdate, Component::kLateUpdate})
            ASSERT_EQ(world.DispatchOrder(hook), SceneOrderOf(world, hook))
                << "hook " << int(hook) << " frame " << frame;
    };
    for (int frame = 0; frame < 400; ++frame) {
        const int events = 1 + static_cast<int>(rng.Next(12));
        for (int e = 0; e < events && !live.empty(); ++e) {
            SceneObject* o = live[rng.Next(static_cast<uint32_t>(live.size()))];
            switch (rng.Next(13)) {
            case 0:
            case 1:
            case 2:
                o->transform().SetParent(nullptr); // spawn
                break;
            case 3:
            case 4:
            case 5:
                o->transform().SetParent(&pool->transform()); // return
                break;
            case 6:
                o->transform().SetParent(&field->transform());
                break;
            case 7:
                o->transform().SetSiblingIndex(static_cast<int>(rng.Next(8)));
                break;
            case 8:
                if (auto* ul = o->GetComponent<UpdateAndLate>()) {
                    ul->late = !ul->late;
                    ul->SetLate(ul->late);
                }
                break;
            case 9:
                make(rng.Next(2) ? &pool->transform() : nullptr);
                break;
            case 10:
                if (SceneObject* under = live[rng.Next(static_cast<uint32_t>(live.size()))];
                    under != o && !under->transform().IsChildOf(o->transform()))
                    o->transform().SetParent(&under->transform());
                break;
            case 11:
                o->SetActive(!o->activeSelf());
                break;
            default:
                world.Destroy(o);
                live.erase(std::find(live.begin(), live.end(), o));
                // Its children go with it.
                std::erase_if(live, [&](SceneObject* x) { return x->transform().IsChildOf(o->transform()); });
            }
        }
        if (frame % 3 == 0)
            check(frame);
        world.StepFrame(1.0 / 60.0);
        check(frame);
    }
    world.SetActiveScene(second);
    world.UnloadScene(first);
    check(400);
    ASSERT_EQ(world.DispatchOrder(Component::kUpdate).size(), 2u);
}

TEST(SceneOrderTest, DispatchOrderAfterSpawnAndReturnChurnMatchesAWalkOverTheScene) {
    for (auto [poolSize, seed] : {std::pair{60, 11u}, std::pair{400, 5u}, std::pair{700, 23u}}) {
        SCOPED_TRACE("pool of " + std::to_string(poolSize));
        ChurnAgainstTheSceneWalk(poolSize, seed);
        if (HasFatalFailure())
            return;
    }
}

struct Marker : Component {
    int value = 0;
};

// The first-match search must agree with a walk over every active object, wherever the match sits and
// however many inactive branches hide others.
TEST(SceneOrderTest, FindFirstComponentIsTheFirstMatchOfTheWalk) {
    World world;
    world.CreateScene("A");
    Lcg rng{17};
    std::vector<SceneObject*> all;
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = world.CreateObject("o" + std::to_string(i));
        if (!all.empty() && rng.Next(4) != 0)
            o->transform().SetParent(&all[rng.Next(static_cast<uint32_t>(all.size()))]->transform());
        if (rng.Next(3) == 0)
            o->AddComponent<Marker>()->value = static_cast<int>(rng.Next(10));
        all.push_back(o);
    }
    for (int round = 0; round < 60; ++round) {
        all[rng.Next(static_cast<uint32_t>(all.size()))]->SetActive(rng.Next(5) != 0);
        int wanted = static_cast<int>(rng.Next(12));
        Marker* expected = nullptr;
        world.ForEachObject(
            [&](SceneObject& o) {
                o.ForEachComponent<Marker>([&](Marker& m) {
                    if (!expected && m.value == wanted)
                        expected = &m;
                });
            },
            false);
        int asked = 0;
        Marker* found = world.FindFirstComponent<Marker>([&](const Marker& m) {
            ++asked;
            return m.value == wanted;
        });
        ASSERT_EQ(found, expected) << "round " << round << ", value " << wanted;
        // The walk stops at the match: nothing after it is asked.
        int before = 0;
        bool reached = false;
        world.ForEachObject(
            [&](SceneObject& o) {
                o.ForEachComponent<Marker>([&](Marker& m) {
                    if (reached)
                        return;
                    ++before;
                    reached = &m == expected;
                });
            },
            false);
        EXPECT_EQ(asked, before);
    }
}

} // namespace
} // namespace vh
