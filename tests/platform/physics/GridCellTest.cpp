// The sphere queries' grid under a crowd that crosses a large map: cells are given back as the crowd leaves
// them, and the answers stay those of a walk over every collider.
#include "platform/Random.h"
#include "platform/physics/PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>

namespace vh {
namespace {

using test::PhysicsFixture;

TEST_F(PhysicsFixture, CrowdCrossingAMapHoldsOnlyTheCellsItStandsIn) {
    Random random(5);
    std::vector<Collider*> all;
    // Spread over a band of about 60 by 60 cells, so the cell table grows and emptied cells sit in long probe
    // runs that a removal has to mend.
    for (int i = 0; i < 900; ++i) {
        SceneObject* o = world.CreateObject("w" + std::to_string(i));
        o->transform().SetPosition({random.Range(-240.0f, 240.0f), 0, random.Range(-240.0f, 240.0f)});
        all.push_back(o->AddComponent<SphereCollider>());
    }
    int most = 0;
    for (int step = 0; step < 150; ++step) {
        for (Collider* c : all) {
            Transform& t = c->transform();
            t.SetPosition(t.position() + Vector3{random.Range(2.0f, 4.0f), 0, random.Range(-1.5f, 1.5f)});
        }
        for (int q = 0; q < 6; ++q) {
            const Vector3 near = all[static_cast<size_t>(random.Range(0, 900))]->transform().position();
            const Vector3 center = near + Vector3{random.Range(-6.0f, 6.0f), 0, random.Range(-6.0f, 6.0f)};
            const float radius = random.Range(0.0f, 14.0f);
            std::vector<Collider*> expected;
            for (Collider* c : all) {
                if (c->OverlapsSphere(center, radius))
                    expected.push_back(c);
            }
            ASSERT_EQ(physics->OverlapSphere(center, radius), expected) << "step " << step << " query " << q;
        }
        most = std::max(most, physics->gridCellCount());
    }
    // The crowd walked about 450 units east, over some 56 columns of cells it left behind again.
    EXPECT_LE(most, 900);
    EXPECT_GT(physics->gridCellCount(), 0);
    for (Collider* c : all)
        c->SetEnabled(false);
    EXPECT_TRUE(physics->OverlapSphere(all[0]->transform().position(), 500.0f).empty());
    EXPECT_EQ(physics->gridCellCount(), 0);
    // Cells given back are taken again: the crowd comes back where it started.
    for (Collider* c : all) {
        c->transform().SetPosition(c->transform().position() - Vector3{450.0f, 0, 0});
        c->SetEnabled(true);
    }
    std::vector<Collider*> expected;
    for (Collider* c : all) {
        if (c->OverlapsSphere({0, 0, 0}, 60.0f))
            expected.push_back(c);
    }
    std::sort(expected.begin(), expected.end(), [&](Collider* a, Collider* b) {
        return std::find(all.begin(), all.end(), a) < std::find(all.begin(), all.end(), b);
    });
    EXPECT_EQ(physics->OverlapSphere({0, 0, 0}, 60.0f), expected);
    EXPECT_LE(physics->gridCellCount(), 900);
}

// Walkers on the lines between cells, each on a straight course that turns now and then (a new box then leads
// the other way) and some fast enough to cross a border every step: every query and cast must still match a
// walk over every collider. A box that stays in a cell its low corner left, or a tree leaf that misses a
// box changed in place, makes it fail.
TEST_F(PhysicsFixture, WalkersCrossingCellBordersAreFoundWhereTheyAre) {
    Random random(17);
    struct Walker {
        Collider* collider;
        Vector3 step;
    };
    std::vector<Walker> walkers;
    std::vector<Collider*> all;
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = world.CreateObject("b" + std::to_string(i));
        // Near a border of the 8-unit cells on x, on z or on both.
        const float x = 8.0f * static_cast<float>(random.Range(-4, 4)) + random.Range(-0.6f, 0.6f);
        const float z = 8.0f * static_cast<float>(random.Range(-4, 4)) + random.Range(-0.6f, 0.6f);
        o->transform().SetPosition({x, 0, z});
        // Every third one on a layer of its own, so the check below meets walkers its mask leaves out.
        o->layer = i % 3 == 0 ? 3 : 0;
        auto* ball = o->AddComponent<SphereCollider>();
        ball->SetRadius(random.Range(0.2f, 1.2f));
        all.push_back(ball);
        walkers.push_back({ball, {}});
    }
    auto course = [&](Walker& w) {
        const float speed = w.collider == all[0] ? 8.0f : random.Range(0.02f, 1.6f);
        switch (random.Range(0, 4)) {
        case 0:
            w.step = {speed, 0, 0};
            break;
        case 1:
            w.step = {0, 0, -speed};
            break;
        case 2:
            w.step = {-speed * 0.6f, 0, speed * 0.8f};
            break;
        default:
            w.step = -w.step;
            break;
        }
    };
    for (Walker& w : walkers)
        course(w);
    for (int step = 0; step < 160; ++step) {
        for (Walker& w : walkers) {
            if (random.Range(0, 20) == 0)
                course(w);
            Transform& t = w.collider->transform();
            t.SetPosition(t.position() + w.step);
        }
        for (int q = 0; q < 6; ++q) {
            const Vector3 near = walkers[static_cast<size_t>(random.Range(0, 300))].collider->transform().position();
            const Vector3 center = near + Vector3{random.Range(-3.0f, 3.0f), 0, random.Range(-3.0f, 3.0f)};
            const float radius = random.Range(0.0f, 9.0f);
            std::vector<Collider*> expected;
            for (Collider* c : all) {
                if (c->OverlapsSphere(center, radius))
                    expected.push_back(c);
            }
            ASSERT_EQ(physics->OverlapSphere(center, radius), expected) << "step " << step << " query " << q;
            // The yes-or-no check stops at its first survivor, and must skip the ones its mask leaves out.
            const bool layer3 =
                std::any_of(expected.begin(), expected.end(), [](Collider* c) { return c->sceneObject().layer == 3; });
            ASSERT_EQ(physics->CheckSphere(center, radius, LayerMask::Layer(3)), layer3)
                << "step " << step << " query " << q;
        }
        // A cast along a walker's line: the tree gets the grid's boxes only when a cast asks.
        const Walker& w = walkers[static_cast<size_t>(random.Range(0, 300))];
        const Vector3 from = w.collider->transform().position() - w.step * 20.0f + Vector3{0, 0.1f, 0};
        const Vector3 dir = w.step == Vector3::zero() ? Vector3{1, 0, 0} : w.step;
        geom::Vec o(from), d(dir);
        d = d * (1.0 / std::sqrt(geom::SqrLength(d)));
        Collider* best = nullptr;
        double bestT = 0.0;
        for (Collider* c : all) {
            double t;
            geom::Vec n;
            if (geom::Cast(c->worldShape(), o, d, 0.0, 60.0, t, n) && (!best || t < bestT)) {
                best = c;
                bestT = t;
            }
        }
        RaycastHit hit;
        ASSERT_EQ(physics->Raycast(from, dir, hit, 60.0f), best != nullptr) << "step " << step;
        if (best) {
            EXPECT_EQ(hit.collider, best) << "step " << step;
        }
    }
}

// A big answer whose entry numbers lie far apart still comes in the order the colliders last entered the
// world: half of a crowd entered first, the other half again after tens of thousands of other entries, so
// their numbers share their low bytes with the first half's.
TEST_F(PhysicsFixture, CrowdWithScatteredEntryNumbersComesInEntryOrder) {
    Random random(3);
    std::vector<Collider*> all;
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = world.CreateObject("e" + std::to_string(i));
        o->transform().SetPosition({random.Range(-7.0f, 7.0f), 0, random.Range(-7.0f, 7.0f)});
        all.push_back(o->AddComponent<SphereCollider>());
    }
    Collider* far = Place<SphereCollider>("far", {1000, 0, 1000});
    // The second half's new numbers then lie just past 65,536 above the first half's.
    for (int k = 0; k < 65536 - 200; ++k) {
        far->SetEnabled(false);
        far->SetEnabled(true);
    }
    std::vector<Collider*> order(all.begin(), all.begin() + 100);
    std::vector<Collider*> second(all.begin() + 100, all.end());
    for (size_t i = second.size(); i > 1; --i)
        std::swap(second[i - 1], second[static_cast<size_t>(random.Range(0, static_cast<int>(i)))]);
    for (Collider* c : second) {
        c->SetEnabled(false);
        c->SetEnabled(true);
        order.push_back(c);
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<Collider*> expected;
        for (Collider* c : order) {
            if (c->OverlapsSphere({0, 0, 0}, 9.0f))
                expected.push_back(c);
        }
        ASSERT_GT(expected.size(), 150u);
        ASSERT_EQ(physics->OverlapSphere({0, 0, 0}, 9.0f), expected) << "round " << round;
        for (Collider* c : all) {
            Transform& t = c->transform();
            t.SetPosition(t.position() + Vector3{random.Range(-1.0f, 1.0f), 0, random.Range(-1.0f, 1.0f)});
        }
    }
}

} // namespace
} // namespace vh
