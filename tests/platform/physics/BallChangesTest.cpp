// Sphere queries decide on a ball from what the collision world keeps of it (its box, its range, its centre).
// That must follow the ball through every way it can change or move: walking, a new radius or scale, a parent,
// an offset, its slot filled by another collider when it leaves, its object pooled and brought back elsewhere,
// destroyed and its place taken by a new collider. The answers are checked against volumes worked out afresh
// from each transform, never from what the collision world keeps.
#include "platform/Random.h"
#include "platform/physics/PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vh {
namespace {

using test::PhysicsFixture;

bool FreshOverlaps(const Collider& c, Vector3 centre, float radius) {
    if (const auto* ball = dynamic_cast<const SphereCollider*>(&c)) {
        const Vector3 s = c.transform().lossyScale();
        geom::Shape shape;
        shape.kind = geom::ShapeKind::Sphere;
        shape.center = geom::Vec(c.transform().TransformPoint(c.center()));
        shape.radius = static_cast<double>(ball->radius()) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        return geom::OverlapsSphere(shape, geom::Vec(centre), radius);
    }
    return c.OverlapsSphere(centre, radius);
}

class BallChangesTest : public PhysicsFixture {
protected:
    // A new object on a random layer with one collider: mostly a centred ball on a root object (a walking
    // creep), some balls off centre or under a parent, some boxes and capsules between them.
    Collider* Spawn(Random& random, int serial) {
        SceneObject* o = world.CreateObject("b" + std::to_string(serial));
        o->layer = random.Range(0, 4);
        o->transform().SetPosition(
            {random.Range(-30.0f, 30.0f), random.Range(-1.0f, 1.0f), random.Range(-30.0f, 30.0f)});
        const int kind = random.Range(0, 10);
        Collider* c;
        if (kind < 6) {
            c = o->AddComponent<SphereCollider>();
        } else if (kind == 6) {
            c = o->AddComponent<SphereCollider>();
            c->SetCenter({0.5f, 0, -0.75f});
        } else if (kind == 7 && !all.empty()) {
            c = o->AddComponent<SphereCollider>();
            // Under an active root only, so a pooled object never holds children.
            Transform& parent = all[static_cast<size_t>(random.Range(0, static_cast<int>(all.size())))]->transform();
            if (!parent.parent() && parent.sceneObject().activeSelf())
                o->transform().SetParent(&parent);
        } else if (kind == 8) {
            auto* box = o->AddComponent<BoxCollider>();
            box->SetSize({random.Range(0.5f, 4.0f), 1, random.Range(0.5f, 4.0f)});
            c = box;
        } else {
            c = o->AddComponent<CapsuleCollider>();
        }
        if (auto* ball = dynamic_cast<SphereCollider*>(c))
            ball->SetRadius(random.Range(0.2f, 1.5f));
        entered[c] = entries++;
        return c;
    }

    void Check(Random& random, int step) {
        for (int q = 0; q < 6; ++q) {
            const Vector3 centre{random.Range(-35.0f, 35.0f), random.Range(-1.0f, 1.0f), random.Range(-35.0f, 35.0f)};
            const float radius = random.Range(0.0f, 10.0f);
            const auto bits = static_cast<uint32_t>(random.Range(0, 16));
            const LayerMask mask = q == 0 ? LayerMask::Everything() : LayerMask::FromBits(bits);
            std::vector<Collider*> expected;
            for (Collider* c : all) {
                if (c->isInWorld() && mask.Contains(c->sceneObject().layer) && FreshOverlaps(*c, centre, radius))
                    expected.push_back(c);
            }
            std::sort(expected.begin(), expected.end(),
                      [&](Collider* a, Collider* b) { return entered[a] < entered[b]; });
            std::vector<Collider*> got;
            physics->OverlapSphere(centre, radius, mask, got);
            ASSERT_EQ(Names(got), Names(expected)) << "step " << step << " query " << q;
            ASSERT_EQ(physics->CheckSphere(centre, radius, mask), !expected.empty())
                << "step " << step << " query " << q;
        }
    }

    std::vector<Collider*> all;
    std::map<Collider*, int> entered;
    int entries = 0;
};

TEST_F(BallChangesTest, QueriesFollowBallsThroughEveryChange) {
    Random random(606);
    int serial = 0;
    for (int i = 0; i < 240; ++i)
        all.push_back(Spawn(random, serial++));
    // Objects taken out as a pool does: inactive, moved while away, then active again.
    std::vector<SceneObject*> pooled;
    for (int step = 0; step < 100; ++step) {
        for (size_t i = 0; i < all.size(); ++i) {
            Collider* c = all[i];
            SceneObject& o = c->sceneObject();
            if (!o.activeSelf())
                continue;
            Transform& t = c->transform();
            const int roll = random.Range(0, 200);
            if (roll < 150) {
                // Walkers step as the creeps do; now and then a long jump out of every box.
                const float reach = roll < 145 ? 0.3f : 20.0f;
                t.MoveTo(t.localPosition() + Vector3{random.Range(-reach, reach), 0, random.Range(-reach, reach)});
            } else if (roll < 154 && t.childCount() == 0) {
                o.SetActive(false);
                pooled.push_back(&o);
            } else if (roll < 157) {
                c->SetEnabled(!c->enabled());
                if (c->enabled())
                    entered[c] = entries++;
            } else if (roll < 160) {
                if (auto* ball = dynamic_cast<SphereCollider*>(c))
                    ball->SetRadius(random.Range(0.2f, 3.0f));
            } else if (roll < 163) {
                t.SetLocalScale(Vector3::one() * random.Range(0.5f, 2.5f));
            } else if (roll < 166) {
                o.layer = random.Range(0, 4);
            } else if (roll < 168) {
                // Turning a walker changes nothing of its ball; it must still be found where it stands.
                t.SetRotation(Quaternion::Euler(0.0f, random.Range(0.0f, 360.0f), 0.0f));
            } else if (roll < 170 && !t.parent() && t.childCount() == 0) {
                // Destroyed at once; a new collider takes its place and, likely, its slot.
                entered.erase(c);
                world.Destroy(&o);
                all[i] = nullptr;
            }
        }
        // Destroys take effect at the end of a frame.
        world.StepFrame(0.02);
        for (auto& c : all) {
            if (!c)
                c = Spawn(random, serial++);
        }
        // Most of the pool comes back, somewhere else.
        for (size_t i = 0; i < pooled.size();) {
            if (random.Range(0, 3) == 0) {
                ++i;
                continue;
            }
            SceneObject* o = pooled[i];
            o->transform().SetPosition({random.Range(-30.0f, 30.0f), 0, random.Range(-30.0f, 30.0f)});
            o->SetActive(true);
            for (Collider* c : all) {
                if (&c->sceneObject() == o && c->enabled())
                    entered[c] = entries++;
            }
            pooled[i] = pooled.back();
            pooled.pop_back();
        }
        Check(random, step);
    }
}

// A new radius, a new offset or a scale that comes back to an earlier value must each be seen by the next
// query of a walking ball, moved or not.
TEST_F(BallChangesTest, ARadiusOffsetOrScaleChangeIsSeenByTheNextQuery) {
    auto* ball = Place<SphereCollider>("ball", {0, 0, 0});
    ball->SetRadius(1.0f);
    Transform& t = ball->transform();
    t.SetLocalScale(Vector3::one() * 2.0f);
    // Found exactly when the query reaches the ball's edge, at x = 10 - edge.
    auto foundAt = [&](float edge) {
        t.MoveTo(t.localPosition() + Vector3{0.01f, 0, 0});
        t.MoveTo(t.localPosition() - Vector3{0.01f, 0, 0});
        const float gap = 10.0f - edge;
        return physics->CheckSphere({10, 0, 0}, gap + 0.01f) && !physics->CheckSphere({10, 0, 0}, gap - 0.01f);
    };
    EXPECT_TRUE(foundAt(2.0f));
    ball->SetRadius(1.5f);
    EXPECT_TRUE(foundAt(3.0f));
    t.SetLocalScale(Vector3::one() * 3.0f);
    EXPECT_TRUE(foundAt(4.5f));
    ball->SetRadius(0.5f);
    t.SetLocalScale(Vector3::one() * 2.0f);
    EXPECT_TRUE(foundAt(1.0f));
    // Off centre the ball sits 1 further along x; back on centre it is where it was.
    ball->SetCenter({0.5f, 0, 0});
    EXPECT_TRUE(foundAt(2.0f));
    ball->SetCenter({0, 0, 0});
    EXPECT_TRUE(foundAt(1.0f));
    t.SetLocalScale({2.0f, -4.0f, 1.0f});
    EXPECT_TRUE(foundAt(2.0f));
}

} // namespace
} // namespace vh
