// Sphere queries where the grid's shortcuts could go wrong: circles on the lines between cells, radius 0 and
// endless radii, centres at no number, boxes reaching into the next cell, walls wider than any cell, cells far
// outside the dense rectangle and at the clamped ends of the map, all under masks. Every answer must be the
// one a walk over every collider gives, in entry order.
#include "platform/Random.h"
#include "platform/physics/PhysicsTestSupport.h"

#include <cmath>
#include <limits>

namespace vh {
namespace {

class SphereQueryTest : public test::PhysicsFixture {
protected:
    template <typename T> T* Add(Vector3 position, int layer) {
        T* c = Place<T>("c" + std::to_string(all.size()), position, layer);
        all.push_back(c);
        return c;
    }

    // A collider switched on again enters the world anew, so it moves to the end of the entry order.
    void SwitchOn(Collider* c) {
        c->SetEnabled(true);
        std::erase(all, c);
        all.push_back(c);
    }

    std::vector<Collider*> Walk(Vector3 center, float radius, LayerMask mask) const {
        std::vector<Collider*> found;
        if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) || !(radius >= 0.0f))
            return found;
        for (Collider* c : all) {
            if (c->isInWorld() && mask.Contains(c->sceneObject().layer) && c->OverlapsSphere(center, radius))
                found.push_back(c);
        }
        return found;
    }

    // OverlapSphere and CheckSphere against the walk; the text names the query when it fails.
    void Expect(Vector3 center, float radius, LayerMask mask, const std::string& what) {
        const std::vector<Collider*> expected = Walk(center, radius, mask);
        ASSERT_EQ(Names(physics->OverlapSphere(center, radius, mask)), Names(expected)) << what;
        ASSERT_EQ(physics->CheckSphere(center, radius, mask), !expected.empty()) << what;
    }

    // Balls on every corner of the cells around the origin (negative coordinates too) and just either side of
    // the lines, boxes whose low corner lies in one cell and which reach well into the next, walls and long
    // capsules wider than two cells, a few colliders far off, and some at the clamped ends of the map.
    void Build() {
        for (int x = -3; x <= 3; ++x) {
            for (int z = -3; z <= 3; ++z) {
                const float px = 8.0f * static_cast<float>(x), pz = 8.0f * static_cast<float>(z);
                Add<SphereCollider>({px, 0, pz}, (x + z + 6) % 4)->SetRadius(0.25f);
                Add<SphereCollider>({px - 0.01f, 1.0f, pz + 0.01f}, (x + 7) % 3)->SetRadius(0.0f);
                auto* box = Add<BoxCollider>({px + 6.0f, 0, pz + 5.5f}, (z + 7) % 3);
                box->SetSize({3.9f, 1.0f, 4.9f});
            }
        }
        Add<BoxCollider>({0, 0, 3}, 1)->SetSize({60.0f, 2.0f, 0.5f});
        Add<BoxCollider>({-20, 0, 0}, 2)->SetSize({0.5f, 2.0f, 45.0f});
        auto* capsule = Add<CapsuleCollider>({10, 0, -10}, 0);
        capsule->SetHeight(30.0f);
        capsule->SetDirection(0);
        capsule->SetRadius(1.0f);
        Add<SphereCollider>({3000, 0, 3000}, 0)->SetRadius(2.0f);
        Add<SphereCollider>({-3000, 0, 5000}, 1);
        Add<SphereCollider>({1e10f, 0, 1e10f}, 0)->SetRadius(3.0f);
        Add<SphereCollider>({-1e10f, 0, -1e10f}, 2)->SetRadius(3.0f);
        Add<SphereCollider>({-1e10f, 0, 1e10f}, 3)->SetRadius(3.0f);
    }

    std::vector<Collider*> all;
};

TEST_F(SphereQueryTest, ChosenQueriesMatchAWalk) {
    Build();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const LayerMask all4 = LayerMask::Everything(), even = LayerMask::FromBits(0b0101), one = LayerMask::Layer(1);
    struct Case {
        Vector3 center;
        float radius;
        LayerMask mask;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, all4, "radius 0 on a cell corner"},
        {{8, 0, -8}, 0.0f, all4, "radius 0 on a corner below zero"},
        {{-16, 1, 16}, 0.0f, all4, "radius 0 at a ball of radius 0"},
        {{8, 0, 8.5f}, 0.25f, all4, "touching a corner ball exactly"},
        {{8, 0, 0}, 8.0f, all4, "a circle whose edge runs along cell lines"},
        {{-8, 0, -8}, 8.0f, even, "the same below zero under a mask"},
        {{4, 0, 4}, 5.6568542f, all4, "a circle through four corners"},
        {{-4, 0, 12}, 4.0f, one, "a circle touching the lines from inside"},
        {{15.99f, 0, -0.01f}, 1.0f, all4, "just inside a cell's corner"},
        {{-24.0f, 0, -24.0f}, 7.0f, all4, "the corner cell of the block, below zero"},
        {{13, 0, 13}, 0.5f, all4, "inside a box that reaches into the next cell"},
        {{0, 0, 40}, 2.0f, all4, "on a wall wider than any cell"},
        {{-20, 0, 30}, 0.0f, all4, "at the end of the long wall"},
        {{25, 0, -10}, 0.0f, all4, "at the end of the long capsule"},
        {{0, 0, 0}, 1e6f, all4, "a huge radius"},
        {{0, 0, 0}, inf, all4, "an endless radius"},
        {{0, 0, 0}, inf, one, "an endless radius under a mask"},
        {{3001, 0, 3001}, 0.5f, all4, "a collider far beyond the others"},
        {{-3000, 0, 5000}, 0.0f, all4, "another far one, radius 0"},
        {{1500, 0, 1500}, 2200.0f, all4, "a wide query reaching one far collider"},
        {{1e10f, 0, 1e10f}, 1.0f, all4, "at the clamped corner of the map"},
        {{-1e10f, 0, -1e10f}, 10.0f, all4, "at the other clamped corner"},
        {{-1e10f, 0, 1e10f - 2.0f}, 0.5f, all4, "near a clamped ball"},
        {{5e9f, 0, 5e9f}, 1.0f, all4, "far out where nothing is"},
        {{nan, 0, 0}, 5.0f, all4, "a centre at no number"},
        {{0, 0, 0}, nan, all4, "a radius at no number"},
        {{0, 0, 0}, -1.0f, all4, "a negative radius"},
        {{inf, 0, 0}, 5.0f, all4, "a centre at endless x"},
    };
    for (const Case& c : cases)
        Expect(c.center, c.radius, c.mask, c.what);
}

// Many queries centred on and near the cell lines, with radii up to three cells, each under one of four
// masks; then some colliders leave, move far off and come back, and new ones land beyond the dense
// rectangle, and the queries run again.
TEST_F(SphereQueryTest, QueriesNearCellLinesMatchAWalkThroughChanges) {
    Build();
    Random random(29);
    const LayerMask masks[] = {LayerMask::Everything(), LayerMask::FromBits(0b0101), LayerMask::Layer(2),
                               LayerMask::FromBits(0b1011)};
    auto queries = [&](const char* phase) {
        for (int q = 0; q < 800; ++q) {
            const float x = 8.0f * static_cast<float>(random.Range(-4, 5)) +
                            random.Range(-0.02f, 0.02f) * static_cast<float>(q % 3);
            const float z =
                8.0f * static_cast<float>(random.Range(-4, 5)) + random.Range(-1.0f, 1.0f) * static_cast<float>(q % 2);
            const float radius = q % 5 == 0 ? 0.0f : random.Range(0.0f, 24.0f);
            Expect({x, random.Range(-1.0f, 2.0f), z}, radius, masks[q % 4],
                   std::string(phase) + " query " + std::to_string(q));
            if (HasFatalFailure())
                return;
        }
    };
    queries("placed");
    std::vector<Collider*> third;
    for (size_t i = 0; i < all.size(); i += 3)
        third.push_back(all[i]);
    for (Collider* c : third)
        c->SetEnabled(false);
    queries("a third switched off");
    for (Collider* c : third)
        SwitchOn(c);
    // Moved out past where any cell was and back in again, so cells are given back and taken anew.
    for (size_t i = 1; i < all.size(); i += 4) {
        Transform& t = all[i]->transform();
        t.SetPosition(t.position() + Vector3{4000.0f, 0, -4000.0f});
    }
    Expect({4000, 0, -4000}, 30.0f, LayerMask::Everything(), "moved far off");
    queries("a quarter far off");
    for (size_t i = 1; i < all.size(); i += 4) {
        Transform& t = all[i]->transform();
        t.SetPosition(t.position() - Vector3{4000.0f, 0, -4000.0f});
    }
    for (int k = 0; k < 40; ++k)
        Add<SphereCollider>({random.Range(-9000.0f, 9000.0f), 0, random.Range(-9000.0f, 9000.0f)}, k % 4);
    queries("back, with more far off");
    for (int k = 0; k < 40; ++k) {
        const Vector3 p = all[all.size() - 1 - static_cast<size_t>(k)]->transform().position();
        Expect(p + Vector3{0.5f, 0, -0.5f}, 1.0f, LayerMask::Everything(), "far ball " + std::to_string(k));
    }
    Expect({0, 0, 0}, 13000.0f, LayerMask::Everything(), "everything at once");
}

// A crowd that wanders off diagonally for thousands of units grows the dense rectangle until it may grow no
// more; the cells beyond it are still found, and the cells left behind are given back.
TEST_F(SphereQueryTest, CrowdLeavingTheDenseRectangleIsStillFound) {
    Random random(8);
    for (int i = 0; i < 60; ++i)
        Add<SphereCollider>({random.Range(-30.0f, 30.0f), 0, random.Range(-30.0f, 30.0f)}, i % 2);
    std::vector<Collider*> crowd;
    for (int i = 0; i < 60; ++i)
        crowd.push_back(Add<SphereCollider>({random.Range(-10.0f, 10.0f), 0, random.Range(-10.0f, 10.0f)}, 1));
    for (int step = 0; step < 120; ++step) {
        for (Collider* c : crowd) {
            Transform& t = c->transform();
            t.SetPosition(t.position() + Vector3{random.Range(20.0f, 40.0f), 0, random.Range(-40.0f, -20.0f)});
        }
        const Vector3 lead = crowd[static_cast<size_t>(step % 60)]->transform().position();
        // Small enough that the query looks up its cells rather than walking all of them.
        Expect(lead, random.Range(0.0f, 8.0f), LayerMask::Everything(), "crowd, step " + std::to_string(step));
        Expect({random.Range(-30.0f, 30.0f), 0, random.Range(-30.0f, 30.0f)}, random.Range(0.0f, 12.0f),
               LayerMask::Layer(0), "home, step " + std::to_string(step));
        if (HasFatalFailure())
            return;
    }
    // Far past the rectangle's limit, then home again.
    for (Collider* c : crowd) {
        Transform& t = c->transform();
        t.SetPosition(t.position() * -1.0f);
    }
    Expect(crowd[0]->transform().position(), 400.0f, LayerMask::Everything(), "crowd at the far side");
    for (Collider* c : crowd)
        c->transform().SetPosition({random.Range(-10.0f, 10.0f), 0, random.Range(-10.0f, 10.0f)});
    Expect({0, 0, 0}, 20.0f, LayerMask::Everything(), "crowd home again");
    for (Collider* c : crowd)
        c->SetEnabled(false);
    Expect({0, 0, 0}, 50.0f, LayerMask::Everything(), "crowd gone");
    EXPECT_GT(physics->gridCellCount(), 0);
}

} // namespace
} // namespace vh
