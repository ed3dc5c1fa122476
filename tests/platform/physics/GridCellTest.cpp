// The sphere queries' grid under a crowd that crosses a large map: cells are given back as the crowd leaves
// them, and the answers stay those of a walk over every collider.
#include "platform/Random.h"
#include "platform/physics/PhysicsTestSupport.h"

#include <algorithm>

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

} // namespace
} // namespace vh
