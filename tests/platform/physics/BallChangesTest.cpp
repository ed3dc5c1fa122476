// Sphere queries decide on a ball from what the collision world keeps of it (its box, its range, its centre).
// That must follow the ball through every way it can change or move: walking, a new radius or scale, a parent,
// an offset, its slot filled by another collider when it leaves, its object pooled and brought back elsewhere,
// destroyed and its place taken by a new collider. The answers are checked against volumes worked out afresh
// from each transform, never from what the collision world keeps.
#include "platform/Random.h"
#include "platform/physics/PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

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

    // Queries whose spheres just reach, or just miss, a ball of radius `reach` at `near`, from each side and
    // from straight above, against volumes worked out afresh.
    void CheckAround(Vector3 near, float reach, const std::string& what) {
        const Vector3 sides[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0.6f, 0, 0.8f}};
        for (const Vector3& side : sides) {
            for (const float gap : {0.5f, 2.0f}) {
                const Vector3 centre = near + side * (reach + gap);
                for (const float radius : {gap - 1e-4f, gap, gap + 1e-4f, gap + 2.0f * reach + 0.1f}) {
                    std::vector<Collider*> expected;
                    for (Collider* c : all) {
                        if (c->isInWorld() && FreshOverlaps(*c, centre, radius))
                            expected.push_back(c);
                    }
                    std::sort(expected.begin(), expected.end(),
                              [&](Collider* a, Collider* b) { return entered[a] < entered[b]; });
                    std::vector<Collider*> got;
                    physics->OverlapSphere(centre, radius, LayerMask::Everything(), got);
                    ASSERT_EQ(Names(got), Names(expected)) << what << ", query radius " << radius;
                    ASSERT_EQ(physics->CheckSphere(centre, radius), !expected.empty()) << what;
                }
            }
        }
    }

    SphereCollider* PlaceBall(const std::string& name, Vector3 at, float radius) {
        auto* ball = Place<SphereCollider>(name, at);
        ball->SetRadius(radius);
        all.push_back(ball);
        entered[ball] = entries++;
        return ball;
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

// A walking ball inside its grid box is brought up to date at the move and waits for no sync; whatever else
// happens to it in the same frame (before any query) must still be seen by the next query.
TEST_F(BallChangesTest, ChangesAfterAMoveInOneFrameAreSeen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // Changes the ball (and the objects around it) between two queries; returns where to look.
        std::function<Vector3(SphereCollider&, Transform& parent)> change;
    };
    const Case cases[] = {
        {"moved then scaled",
         [](SphereCollider& b, Transform&) {
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.2f, 0, 0});
             b.transform().SetLocalScale(Vector3::one() * 2.5f);
             return b.transform().position();
         }},
        {"scaled down then moved",
         [](SphereCollider& b, Transform&) {
             b.transform().SetLocalScale(Vector3::one() * 0.5f);
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0, 0, -0.2f});
             return b.transform().position();
         }},
        {"moved then radius",
         [](SphereCollider& b, Transform&) {
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.1f, 0, 0.1f});
             b.SetRadius(2.0f);
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.1f, 0, 0});
             return b.transform().position();
         }},
        {"moved then offset",
         [](SphereCollider& b, Transform&) {
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.1f, 0, 0});
             b.SetCenter({0.75f, 0, 0});
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.1f, 0, 0});
             return b.transform().position() + Vector3{0.75f, 0, 0};
         }},
        {"moved then parented",
         [](SphereCollider& b, Transform& parent) {
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.2f, 0, 0});
             b.transform().SetParent(&parent, false);
             return b.transform().position();
         }},
        {"parented, its parent moved, then let go and moved",
         [this](SphereCollider& b, Transform& parent) {
             b.transform().SetParent(&parent);
             CheckAround(b.transform().position(), 0.75f, "parented");
             parent.SetPosition(parent.position() + Vector3{0.3f, 0, 0});
             CheckAround(b.transform().position(), 0.75f, "parent moved");
             b.transform().SetParent(nullptr);
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.2f, 0, 0});
             return b.transform().position();
         }},
        {"moved, disabled, moved, enabled",
         [this](SphereCollider& b, Transform&) {
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.2f, 0, 0});
             b.SetEnabled(false);
             b.transform().MoveTo(b.transform().localPosition() + Vector3{5.0f, 0, 0});
             CheckAround(b.transform().position(), 0.75f, "disabled");
             b.SetEnabled(true);
             entered[&b] = entries++;
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.1f, 0, 0});
             return b.transform().position();
         }},
        {"pooled, moved far while away, and back",
         [this](SphereCollider& b, Transform&) {
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.2f, 0, 0});
             b.sceneObject().SetActive(false);
             b.transform().SetPosition(b.transform().position() + Vector3{-40.0f, 0, 3.0f});
             b.sceneObject().SetActive(true);
             entered[&b] = entries++;
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.1f, 0, 0});
             return b.transform().position();
         }},
        {"a position at no number, then back",
         [this, nan](SphereCollider& b, Transform&) {
             const Vector3 was = b.transform().localPosition();
             b.transform().MoveTo({was.x, nan, was.z});
             CheckAround(was, 0.75f, "at no number");
             CheckAround({}, 0.75f, "at no number, near the origin");
             b.transform().MoveTo(was + Vector3{0.1f, 0, 0});
             return b.transform().position();
         }},
        {"an endless position, then back",
         [this, inf](SphereCollider& b, Transform&) {
             const Vector3 was = b.transform().localPosition();
             b.transform().MoveTo({inf, was.y, was.z});
             CheckAround(was, 0.75f, "endless");
             b.transform().MoveTo(was);
             return was;
         }},
        {"a rotation at no number, then a plain one",
         [this, nan](SphereCollider& b, Transform&) {
             const Vector3 was = b.transform().localPosition();
             b.transform().SetRotation({nan, 0, 0, 1});
             b.transform().MoveTo(was + Vector3{0.1f, 0, 0});
             CheckAround(b.transform().localPosition(), 0.75f, "rotation at no number");
             b.transform().SetRotation(Quaternion::identity());
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.1f, 0, 0});
             return b.transform().position();
         }},
        {"a scale at no number, then a plain one",
         [this, nan](SphereCollider& b, Transform&) {
             b.transform().SetLocalScale({1, nan, 1});
             b.transform().MoveTo(b.transform().localPosition() + Vector3{0.1f, 0, 0});
             CheckAround(b.transform().localPosition(), 0.75f, "scale at no number");
             b.transform().SetLocalScale(Vector3::one());
             return b.transform().position();
         }},
        {"out of its box and back inside before the query",
         [](SphereCollider& b, Transform&) {
             const Vector3 was = b.transform().localPosition();
             b.transform().MoveTo(was + Vector3{20.0f, 0, 0});
             b.transform().MoveTo(was + Vector3{0.05f, 0, 0});
             return b.transform().position();
         }},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in its own spot, with a neighbour that keeps the ball's cell from emptying.
        const Vector3 at{-60.0f + 12.0f * static_cast<float>(serial), 0, 4.0f};
        SphereCollider* ball = PlaceBall("ball" + std::to_string(serial), at, 0.75f);
        PlaceBall("by" + std::to_string(serial), at + Vector3{0.5f, 0, 1.5f}, 0.5f);
        SphereCollider* parentBall = PlaceBall("parent" + std::to_string(serial), at + Vector3{-2.0f, 0, 0}, 0.5f);
        Transform& parent = parentBall->transform();
        parent.SetRotation(Quaternion::Euler(0, 30, 0));
        parent.SetLocalScale(Vector3::one() * 1.5f);
        ++serial;
        CheckAround(at, 0.75f, std::string(c.name) + ", before");
        // A plain walk inside the box leaves nothing waiting.
        ball->transform().MoveTo(at + Vector3{0.05f, 0, 0});
        EXPECT_EQ(physics->waitingCount(), 0);
        CheckAround(ball->transform().position(), 0.75f, std::string(c.name) + ", walked");
        const Vector3 look = c.change(*ball, parent);
        CheckAround(look, 0.75f, c.name);
        CheckAround(look, 2.0f, c.name);
        // Walking on afterwards, in small steps and then out of the box.
        for (int step = 0; step < 4; ++step) {
            ball->transform().MoveTo(ball->transform().localPosition() + Vector3{0.3f, 0, 0.1f});
            CheckAround(ball->transform().position(), 0.75f, std::string(c.name) + ", walking on");
        }
        // Out of the way of the next cases.
        ball->transform().SetParent(nullptr);
        ball->sceneObject().SetActive(false);
        parentBall->sceneObject().SetActive(false);
    }
}

// The quick path keeps a ball up to the last float at which its padded box still fits its grid box. Both
// sides of that edge, found one float at a time, must answer as the fresh volumes do.
TEST_F(BallChangesTest, AMoveOntoTheEdgeOfItsBoxIsSeenExactly) {
    struct Way {
        int axis;
        float sign;
    };
    const Way ways[] = {{0, 1.0f}, {0, -1.0f}, {1, 1.0f}, {1, -1.0f}, {2, 1.0f}, {2, -1.0f}};
    int serial = 0;
    for (const Way& way : ways) {
        const Vector3 at{-3.3f + 20.0f * static_cast<float>(serial), 0.25f, 17.1f};
        const std::string name = "ball" + std::to_string(serial++);
        SCOPED_TRACE(name);
        SphereCollider* ball = PlaceBall(name, at, 0.75f);
        Transform& t = ball->transform();
        physics->SyncTransforms();
        auto moved = [&](float v) {
            Vector3 p = at;
            (way.axis == 0 ? p.x : way.axis == 1 ? p.y : p.z) = v;
            return p;
        };
        const float start = way.axis == 0 ? at.x : way.axis == 1 ? at.y : at.z;
        // Coarse steps until the ball waits; it is walked back inside so its box stays the same.
        float kept = start, out = start;
        for (int step = 1; step < 1000; ++step) {
            const float v = start + way.sign * 0.01f * static_cast<float>(step);
            t.MoveTo(moved(v));
            if (physics->waitingCount() > 0) {
                out = v;
                break;
            }
            kept = v;
        }
        ASSERT_NE(kept, out) << "a ball walked 10 units never left its box";
        ASSERT_GT(std::abs(kept - start), 0.5f) << "the quick path kept the ball less than half a unit";
        t.MoveTo(moved(kept));
        physics->SyncTransforms();
        ASSERT_EQ(physics->waitingCount(), 0);
        // Halving between the last kept float and the first that waits, by their bits.
        while (std::nextafter(kept, out) != out) {
            uint32_t a, b;
            std::memcpy(&a, &kept, sizeof a);
            std::memcpy(&b, &out, sizeof b);
            const uint32_t m = a / 2 + b / 2 + (a & b & 1u);
            float mid;
            std::memcpy(&mid, &m, sizeof mid);
            t.MoveTo(moved(mid));
            if (physics->waitingCount() > 0) {
                out = mid;
                t.MoveTo(moved(kept));
                physics->SyncTransforms();
            } else {
                kept = mid;
            }
        }
        t.MoveTo(moved(kept));
        EXPECT_EQ(physics->waitingCount(), 0);
        CheckAround(moved(kept), 0.75f, "on the last kept float");
        t.MoveTo(moved(out));
        EXPECT_EQ(physics->waitingCount(), 1);
        CheckAround(moved(out), 0.75f, "on the first float past it");
        // Grown by a scale right on the edge: a radius the box was not fitted for waits too.
        t.MoveTo(moved(kept));
        t.SetLocalScale(Vector3::one() * 1.001f);
        CheckAround(moved(kept), 0.76f, "grown on the edge");
        ball->sceneObject().SetActive(false);
    }
}

} // namespace
} // namespace vh
