// Sphere overlaps: exact contact for every shape, scale, layer masks, entry order and the world lifecycle.
#include "platform/Random.h"
#include "platform/physics/PhysicsTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>

namespace vh {
namespace {

using test::PhysicsFixture;

using Build = std::function<void(SceneObject&)>;

// The factories capture by value because the returned function runs later, in the test loop, after
// the factory's own parameters are gone. A table row can so describe a collider before there is an
// object to carry it.
Build Sphere(float radius) {
    return [=](SceneObject& o) { o.AddComponent<SphereCollider>()->SetRadius(radius); };
}
// The size is the full edge length, not the half: Box({2, 2, 2}) at the origin has its faces at 1
// and -1, so a query at x = 2 with radius 1 just touches.
Build Box(Vector3 size) {
    return [=](SceneObject& o) { o.AddComponent<BoxCollider>()->SetSize(size); };
}
// The height is the whole length, caps included. Capsule(0.5f, 2, 1) has its tips at y = ±1, and
// the centres of its end balls at y = ±0.5. Directions 0, 1 and 2 lay it along x, y and z.
Build Capsule(float radius, float height, int direction) {
    return [=](SceneObject& o) {
        auto* c = o.AddComponent<CapsuleCollider>();
        c->SetRadius(radius);
        c->SetHeight(height);
        c->SetDirection(direction);
    };
}

// A row is one collider on one object against one query sphere. The Euler angles are in degrees,
// and touching counts as found.
struct OverlapCase {
    const char* name;
    Build build;
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
    Vector3 queryCenter;
    float queryRadius;
    bool found;
};

class OverlapShapeTest : public PhysicsFixture {};

// Rows mostly come in pairs, one at exact contact and one a thousandth or so beyond it, so an
// error in either direction shows up.
TEST_F(OverlapShapeTest, CountsExactlyWhenTouchingOrOverlapping) {
    const Vector3 one = Vector3::one();
    // Box rows use whole-number distances: from the edge at (1, 1) to (4, 5) the gap is (3, 4),
    // length 5; from the corner (1, 1, 1) to (3, 3, 2) it is (2, 2, 1), length 3. The box turned
    // by 45 degrees has its edge at x = 1.4142: 2.414 - 1.002 = 1.412 reaches it, 2.418 - 1.002 =
    // 1.416 does not. With scale {3, 2, 1} the upright capsule gets half height 1 × 2 = 2 and
    // radius 0.5 × 3 = 1.5, the larger of the x and z scales.
    const OverlapCase cases[] = {
        {"sphere touching", Sphere(0.5f), {}, {}, one, {1.5f, 0, 0}, 1.0f, true},
        {"sphere just apart", Sphere(0.5f), {}, {}, one, {1.501f, 0, 0}, 1.0f, false},
        {"sphere query inside", Sphere(0.5f), {}, {}, one, {0.1f, 0.1f, 0}, 0.01f, true},
        {"sphere inside query", Sphere(0.5f), {}, {}, one, {3, 0, 0}, 10.0f, true},
        {"sphere zero-radius query on surface", Sphere(0.5f), {}, {}, one, {0, 0.5f, 0}, 0.0f, true},
        {"box face touching", Box({2, 2, 2}), {}, {}, one, {2, 0, 0}, 1.0f, true},
        {"box face just apart", Box({2, 2, 2}), {}, {}, one, {2.001f, 0, 0}, 1.0f, false},
        {"box edge touching", Box({2, 2, 2}), {}, {}, one, {4, 5, 0}, 5.0f, true},
        {"box edge just apart", Box({2, 2, 2}), {}, {}, one, {4, 5, 0}, 4.999f, false},
        {"box corner touching", Box({2, 2, 2}), {}, {}, one, {3, 3, 2}, 3.0f, true},
        {"box corner just apart", Box({2, 2, 2}), {}, {}, one, {3, 3, 2}, 2.999f, false},
        {"box query inside", Box({2, 2, 2}), {}, {}, one, {0.5f, 0.5f, 0.5f}, 0.01f, true},
        {"box turned, corner reached", Box({2, 2, 2}), {}, {0, 45, 0}, one, {2.414f, 0, 0}, 1.002f, true},
        {"box turned, corner missed", Box({2, 2, 2}), {}, {0, 45, 0}, one, {2.418f, 0, 0}, 1.002f, false},
        {"box turned, face missed", Box({2, 2, 2}), {}, {0, 45, 0}, one, {1.8f, 0, 1.8f}, 1.5f, false},
        {"capsule side touching", Capsule(0.5f, 2, 1), {}, {}, one, {1.5f, 0, 0}, 1.0f, true},
        {"capsule side just apart", Capsule(0.5f, 2, 1), {}, {}, one, {1.501f, 0, 0}, 1.0f, false},
        {"capsule cap touching", Capsule(0.5f, 2, 1), {}, {}, one, {0, 2, 0}, 1.0f, true},
        {"capsule cap just apart", Capsule(0.5f, 2, 1), {}, {}, one, {0, 2.001f, 0}, 1.0f, false},
        {"capsule cap corner missed", Capsule(0.5f, 2, 1), {}, {}, one, {1.2f, 1.7f, 0}, 1.0f, false},
        {"capsule along x, cap touching", Capsule(0.5f, 2, 0), {}, {}, one, {2, 0, 0}, 1.0f, true},
        {"capsule along x, side touching", Capsule(0.5f, 2, 0), {}, {}, one, {0.5f, 1.5f, 0}, 1.0f, true},
        {"capsule along z, cap just apart", Capsule(0.5f, 2, 2), {}, {}, one, {0, 0, 2.001f}, 1.0f, false},
        {"capsule query inside", Capsule(0.5f, 2, 1), {}, {}, one, {0, 0.7f, 0}, 0.01f, true},
        {"capsule shorter than wide is a ball", Capsule(1, 1, 1), {}, {}, one, {0, 2, 0}, 1.0f, true},
        {"moved sphere touching", Sphere(0.5f), {10, 0, -4}, {}, one, {10, 0, -2.5f}, 1.0f, true},
        {"scaled sphere: largest component", Sphere(0.5f), {}, {}, {1, 3, 2}, {2.5f, 0, 0}, 1.0f, true},
        {"scaled sphere just apart", Sphere(0.5f), {}, {}, {1, 3, 2}, {2.501f, 0, 0}, 1.0f, false},
        {"negatively scaled sphere", Sphere(0.5f), {}, {}, {-2, 1, 1}, {2, 0, 0}, 1.0f, true},
        {"scaled box per axis, y touching", Box(one), {}, {}, {2, 4, 6}, {0, 3, 0}, 1.0f, true},
        {"scaled box per axis, z touching", Box(one), {}, {}, {2, 4, 6}, {0, 0, 4}, 1.0f, true},
        {"scaled box per axis, x just apart", Box(one), {}, {}, {2, 4, 6}, {2.001f, 0, 0}, 1.0f, false},
        {"scaled capsule cap (height)", Capsule(0.5f, 2, 1), {}, {}, {3, 2, 1}, {0, 3, 0}, 1.0f, true},
        {"scaled capsule cap just apart", Capsule(0.5f, 2, 1), {}, {}, {3, 2, 1}, {0, 3.001f, 0}, 1.0f, false},
        {"scaled capsule radius from x", Capsule(0.5f, 2, 1), {}, {}, {3, 2, 1}, {0, 0, 2.5f}, 1.0f, true},
        {"scaled capsule radius just apart", Capsule(0.5f, 2, 1), {}, {}, {3, 2, 1}, {0, 0, 2.501f}, 1.0f, false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own for every row, because the counts below expect the target to be the
        // sole collider; the fixture's world plays no part here.
        World w;
        w.CreateScene("Case");
        SceneObject* o = w.CreateObject("target");
        o->transform().SetPosition(c.position);
        o->transform().SetEulerAngles(c.euler);
        o->transform().SetLocalScale(c.scale);
        // Added after the placement, so the collider enters the world with its final position,
        // turn and scale.
        c.build(*o);
        Physics& p = Physics::Get(w);
        // Three routes to one answer: the list, the yes-or-no query, and the collider's own test,
        // which the randomised tests further down use as their reference.
        EXPECT_EQ(p.OverlapSphere(c.queryCenter, c.queryRadius).size(), c.found ? 1u : 0u);
        EXPECT_EQ(p.CheckSphere(c.queryCenter, c.queryRadius), c.found);
        EXPECT_EQ(o->GetComponent<Collider>()->OverlapsSphere(c.queryCenter, c.queryRadius), c.found);
    }
}

// The child's ball has radius 1.5 at first, so a query of radius 1 touches it from x = 2.5 and
// misses from 2.51.
TEST_F(OverlapShapeTest, ScaleOfParentsMultipliesIntoTheVolume) {
    SceneObject* parent = world.CreateObject("parent");
    parent->transform().SetLocalScale({2, 2, 2});
    SceneObject* child = world.CreateObject("child", &parent->transform());
    child->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    child->AddComponent<SphereCollider>();
    // 0.5 × 2 × 1.5 = 1.5.
    EXPECT_TRUE(physics->CheckSphere({2.5f, 0, 0}, 1.0f));
    EXPECT_FALSE(physics->CheckSphere({2.51f, 0, 0}, 1.0f));
    // Scaling the parent afterwards reaches the child in the same frame.
    parent->transform().SetLocalScale({1, 1, 1});
    // With the parent at scale 1 the radius is 0.5 × 1.5 = 0.75. From x = 2 the query reaches down
    // to 1, which the old radius of 1.5 would still have met.
    EXPECT_FALSE(physics->CheckSphere({2.0f, 0, 0}, 1.0f));
    // Exact contact with the new size: 1.75 - 1 = 0.75.
    EXPECT_TRUE(physics->CheckSphere({1.75f, 0, 0}, 1.0f));
    // The bounding box must follow the parent's scale as well as the exact shape does.
    EXPECT_FLOAT_EQ(child->GetComponent<Collider>()->bounds().extents.x, 0.75f);
}

// The names stand in the order the colliders were placed, since the lists are compared element by
// element.
struct MaskCase {
    const char* name;
    LayerMask mask;
    std::vector<std::string> found;
};

// All four balls lie within 0.2 of the origin, well inside the query sphere, so the mask alone
// decides which are found.
TEST_F(PhysicsFixture, MasksIncludeAndExcludeLayers) {
    Place<SphereCollider>("default", {0, 0, 0}, 0);
    Place<SphereCollider>("five", {0.2f, 0, 0}, 5);
    Place<SphereCollider>("tower", {0, 0.2f, 0}, 29);
    Place<SphereCollider>("creep", {0, 0, 0.2f}, 31);
    // Layer 31 is the top bit of a 32-bit mask, the sign bit of an int, so it is tried both
    // through Layer(31) and as a shifted int.
    const MaskCase cases[] = {
        {"every layer (default)", LayerMask::Everything(), {"default", "five", "tower", "creep"}},
        {"one layer", 1 << 5, {"five"}},
        {"top layer", LayerMask::Layer(31), {"creep"}},
        {"two layers", (1 << 29) | (1 << 31), {"tower", "creep"}},
        {"all but one", ~(1 << 29), {"default", "five", "creep"}},
        {"combined masks", LayerMask::Layer(0) | LayerMask::Layer(5), {"default", "five"}},
        {"nothing", LayerMask::Nothing(), {}},
        {"only an empty layer", 1 << 7, {}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(physics->OverlapSphere({0, 0, 0}, 1.0f, c.mask)), c.found);
        // The yes-or-no query has to apply the mask too, not merely notice that some collider is
        // near.
        EXPECT_EQ(physics->CheckSphere({0, 0, 0}, 1.0f, c.mask), !c.found.empty());
    }
    // Leaving the mask out must mean every layer, as the first row does explicitly.
    EXPECT_EQ(physics->OverlapSphere({0, 0, 0}, 1.0f).size(), 4u);
}

// The layer is changed by a bare assignment, with no frame run and no call to the physics, so a
// query may not rely on a layer remembered from when the collider entered.
TEST_F(PhysicsFixture, LayerChangeIsSeenByTheNextQuery) {
    SphereCollider* c = Place<SphereCollider>("unit", {0, 0, 0}, 0);
    EXPECT_TRUE(physics->CheckSphere({}, 1.0f, 1 << 0));
    c->sceneObject().layer = 31;
    EXPECT_FALSE(physics->CheckSphere({}, 1.0f, 1 << 0));
    EXPECT_TRUE(physics->CheckSphere({}, 1.0f, LayerMask::Layer(31)));
}

// Query results are promised in the order colliders entered the world; callers may depend on that,
// so neither position, shape nor scene order may leak into it.
TEST_F(PhysicsFixture, OrderIsEntryOrderAndStable) {
    // Created far apart in space and in an order unlike their positions.
    Place<SphereCollider>("a", {30, 0, 0});
    Place<BoxCollider>("b", {-20, 0, 5});
    Place<CapsuleCollider>("c", {0, 0, 0});
    // Built by hand rather than with Place, because the sibling order has to change before the
    // collider is added.
    SceneObject* d = world.CreateObject("d");
    d->transform().SetAsFirstSibling(); // scene order must not matter
    d->transform().SetPosition({5, 0, -40});
    d->AddComponent<SphereCollider>();
    const std::vector<std::string> entry = {"a", "b", "c", "d"};
    EXPECT_EQ(Names(physics->OverlapSphere({}, 100.0f)), entry);

    // Moving things around does not reorder them.
    world.FindObject("a")->transform().SetPosition({-50, 0, 0});
    // Both new places are still within 100 of the origin, so the list keeps its four names and a
    // difference could come from order alone.
    world.FindObject("c")->transform().SetPosition({60, 0, 0});
    world.RunFrames(3);
    EXPECT_EQ(Names(physics->OverlapSphere({}, 100.0f)), entry);

    // Leaving and re-entering the world puts a collider last.
    SceneObject* b = world.FindObject("b");
    // Two ways of leaving are tried: the object going inactive and the collider being disabled.
    // From a, b, c, d the first gives a, c, d, b and the second then c, d, b, a.
    b->SetActive(false);
    b->SetActive(true);
    world.FindObject("a")->GetComponent<Collider>()->SetEnabled(false);
    world.FindObject("a")->GetComponent<Collider>()->SetEnabled(true);
    const std::vector<std::string> reentered = {"c", "d", "b", "a"};
    EXPECT_EQ(Names(physics->OverlapSphere({}, 100.0f)), reentered);
    // An endless radius must keep the same order as a finite one.
    EXPECT_EQ(Names(physics->OverlapSphere({}, Physics::kInfinity)), reentered);
}

TEST_F(PhysicsFixture, InactiveObjectsAndDisabledCollidersAreNotInTheWorld) {
    SphereCollider* own = Place<SphereCollider>("own", {0, 0, 0});
    SceneObject* parent = world.CreateObject("parent");
    SceneObject* child = world.CreateObject("child", &parent->transform());
    child->transform().SetPosition({0, 0, 2});
    child->AddComponent<BoxCollider>();
    SceneObject* dormant = world.CreateObject("dormant");
    // Inactive before its collider is added, so that collider has not entered the world; the count
    // below is 2, not 3.
    dormant->SetActive(false);
    dormant->AddComponent<SphereCollider>();
    EXPECT_EQ(Names(physics->OverlapSphere({}, 3.0f)), (std::vector<std::string>{"own", "child"}));
    EXPECT_EQ(physics->colliderCount(), 2);

    // One collider leaves by its own switch, the other through its parent, although the child
    // itself was not touched.
    own->SetEnabled(false);
    EXPECT_FALSE(own->isInWorld());
    parent->SetActive(false);
    EXPECT_TRUE(physics->OverlapSphere({}, 3.0f).empty());
    RaycastHit hit;
    // This ray runs along z through the places of all three objects, so a collider left behind in
    // the structure used for casts would be hit.
    EXPECT_FALSE(physics->Raycast({0, 0, -10}, Vector3::forward(), hit));
    EXPECT_FALSE(physics->SphereCast({0, 0, -10}, 0.5f, Vector3::forward(), hit));
    EXPECT_EQ(physics->colliderCount(), 0);

    // Own stays disabled. The child comes back before dormant enters for the first time, which
    // fixes the order of the two names.
    parent->SetActive(true);
    dormant->SetActive(true);
    EXPECT_EQ(Names(physics->OverlapSphere({}, 3.0f)), (std::vector<std::string>{"child", "dormant"}));

    // A destroyed object is gone after the frame's deferred destroys.
    world.Destroy(child);
    // Destroying is put off to the frame, so the query has to wait for one to run.
    world.RunFrames(1);
    EXPECT_EQ(Names(physics->OverlapSphere({}, 3.0f)), (std::vector<std::string>{"dormant"}));
}

TEST_F(PhysicsFixture, MovedObjectAndChildOfMovedParentFoundInTheSameFrame) {
    SphereCollider* mover = Place<SphereCollider>("mover", {0, 0, 0});
    SceneObject* parent = world.CreateObject("parent");
    SceneObject* child = world.CreateObject("child", &parent->transform());
    child->transform().SetLocalPosition({5, 0, 0});
    child->AddComponent<SphereCollider>();
    // Lets a frame pass with everything at its first place, so the queries after the moves would
    // show any place kept from it.
    world.RunFrames(1);

    // From here on no frame is run: each query must take account of the moves by itself.
    mover->transform().SetPosition({40, 0, 0});
    parent->transform().SetPosition({100, 0, 0});
    // The old places must be given up as well as the new ones found.
    EXPECT_TRUE(physics->OverlapSphere({0, 0, 0}, 0.6f).empty());
    EXPECT_EQ(Names(physics->OverlapSphere({40, 0, 0}, 0.1f)), (std::vector<std::string>{"mover"}));
    // The child was not moved itself; it stands at the parent's 100 plus its local 5.
    EXPECT_EQ(Names(physics->OverlapSphere({105, 0, 0}, 0.1f)), (std::vector<std::string>{"child"}));
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({105, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "child");

    // Turning the parent swings the child round it.
    parent->transform().SetEulerAngles({0, 90, 0});
    // Read back from the transform, so the test needs no assumption on which way a turn of 90
    // degrees goes; the next line accepts z near 5 or -5.
    Vector3 swung = child->transform().position();
    EXPECT_GT(std::abs(swung.z), 4.9f);
    EXPECT_EQ(Names(physics->OverlapSphere(swung, 0.1f)), (std::vector<std::string>{"child"}));
    // The child is now about 7.07 away from here, the diagonal of a 5 by 5 square.
    EXPECT_TRUE(physics->OverlapSphere({105, 0, 0}, 0.1f).empty());

    // A changed radius counts at once too.
    mover->SetRadius(3.0f);
    // The ball at x = 40 now reaches 43, exactly where the query begins: 43.5 - 0.5.
    EXPECT_TRUE(physics->CheckSphere({43.5f, 0, 0}, 0.5f));
}

TEST_F(PhysicsFixture, BadQueriesFindNothing) {
    // A ball that the same queries with sensible arguments would find, so the empty answers come
    // from the bad arguments.
    Place<SphereCollider>("s", {0, 0, 0});
    RaycastHit hit;
    EXPECT_TRUE(physics->OverlapSphere({}, -1.0f).empty());
    EXPECT_TRUE(physics->OverlapSphere({std::nanf(""), 0, 0}, 1.0f).empty());
    EXPECT_FALSE(physics->Raycast({0, 0, -5}, Vector3::zero(), hit));
    EXPECT_FALSE(physics->Raycast({0, 0, -5}, Vector3::forward(), hit, -1.0f));
    EXPECT_FALSE(physics->SphereCast({0, 0, -5}, -1.0f, Vector3::forward(), hit));
    // Both ends are the same point, which leaves the line without a direction to cast along.
    EXPECT_FALSE(physics->Linecast({0, 0, -5}, {0, 0, -5}, hit));
}

// Bullet only narrows the candidates; over many placements the answers must equal a walk over every collider.
TEST_F(PhysicsFixture, BroadphaseNeverLosesACandidate) {
    // A fixed seed repeats the same placements on every run, so a failing query number can be
    // traced again. Adding or moving a Range call shifts all values drawn after it.
    Random random(1234);
    std::vector<Collider*> all;
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = world.CreateObject("c" + std::to_string(i));
        // The three draws stand in braces, where C++ evaluates them from left to right; as plain
        // function arguments their order would be up to the compiler.
        o->transform().SetPosition(
            {random.Range(-40.0f, 40.0f), random.Range(-5.0f, 5.0f), random.Range(-40.0f, 40.0f)});
        o->transform().SetEulerAngles(
            {random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f)});
        // Uneven scales make the exact shapes differ from the unscaled ones on every axis, and the
        // boxes around them too.
        o->transform().SetLocalScale({random.Range(0.5f, 3.0f), random.Range(0.5f, 3.0f), random.Range(0.5f, 3.0f)});
        int kind = random.Range(0, 3);
        if (kind == 0)
            all.push_back(o->AddComponent<SphereCollider>());
        else if (kind == 1)
            all.push_back(o->AddComponent<BoxCollider>());
        else
            all.push_back(o->AddComponent<CapsuleCollider>());
    }
    for (int q = 0; q < 200; ++q) {
        Vector3 center{random.Range(-45.0f, 45.0f), random.Range(-6.0f, 6.0f), random.Range(-45.0f, 45.0f)};
        float radius = random.Range(0.0f, 6.0f);
        // Nothing leaves the world in this test, so the order of creation is also the entry order
        // and the two lists can be compared directly.
        std::vector<Collider*> expected;
        for (Collider* c : all) {
            if (c->OverlapsSphere(center, radius))
                expected.push_back(c);
        }
        ASSERT_EQ(physics->OverlapSphere(center, radius), expected) << "query " << q;

        Vector3 dir = Vector3{random.Range(-1.0f, 1.0f), random.Range(-0.3f, 0.3f), random.Range(-1.0f, 1.0f)};
        // A very short direction is skipped. The overlap check above has already run, so this
        // gives up the casts alone.
        if (dir.magnitude() < 0.1f)
            continue;
        geom::Vec o(center), d(dir.normalized());
        // Normalised once more in double, since the float result is a unit vector only to float
        // precision and the distances are measured along it.
        d = d * (1.0 / std::sqrt(geom::SqrLength(d)));
        // The same walk serves both casts: 0 stands for a ray, 0.75 for a sphere of that radius.
        for (double inflate : {0.0, 0.75}) {
            double bestT = 0;
            Collider* best = nullptr;
            for (Collider* c : all) {
                double t;
                geom::Vec n;
                // Strictly less keeps the earlier collider when two are hit at the same distance.
                if (geom::Cast(c->worldShape(), o, d, inflate, 60.0, t, n) && (!best || t < bestT)) {
                    best = c;
                    bestT = t;
                }
            }
            RaycastHit hit;
            // The direction is passed without normalising it, so hit.distance must come out in
            // world units whatever its length.
            bool got = inflate == 0.0 ? physics->Raycast(center, dir, hit, 60.0f)
                                      : physics->SphereCast(center, 0.75f, dir, hit, 60.0f);
            // Stops the test on a mismatch, because the hit would then have nothing to be compared
            // with.
            ASSERT_EQ(got, best != nullptr) << "cast " << q;
            if (best) {
                EXPECT_EQ(hit.collider, best) << "cast " << q;
                EXPECT_NEAR(hit.distance, bestT, 1e-4) << "cast " << q;
            }
        }
    }
}

// Sphere queries look only near their centre: over many steps of a moving crowd (small steps, long jumps,
// cells crossed on both sides of zero, crowds filling and leaving a cell, colliders leaving and coming back
// while their move waits, walls wider than any cell) the answers must equal a walk over every collider, in
// entry order, and so must a ray's first hit.
TEST_F(PhysicsFixture, MovingCrowdIsAlwaysFoundWhereItIs) {
    Random random(99);
    std::vector<Collider*> all;
    // When each collider last entered the world: queries list them in this order.
    std::map<Collider*, int> entered;
    // The numbers only grow and are not used again, so a collider that comes back sorts behind all
    // the others.
    int entries = 0;
    for (int i = 0; i < 400; ++i) {
        SceneObject* o = world.CreateObject("m" + std::to_string(i));
        // Most start bunched, dozens to a cell; a few far out.
        const float spread = i % 4 == 0 ? 30.0f : 10.0f;
        o->transform().SetPosition({random.Range(-spread, spread), 0, random.Range(-spread, spread)});
        // Eight of the 400 are walls, at 0, 50, 100 and so on up to 350.
        if (i % 50 == 0) {
            auto* wall = o->AddComponent<BoxCollider>();
            wall->SetSize({random.Range(10.0f, 60.0f), 2, random.Range(0.5f, 30.0f)});
            all.push_back(wall);
        } else {
            all.push_back(o->AddComponent<SphereCollider>());
        }
        entered[all.back()] = entries++;
    }
    // No frame is run in the whole loop, so the queries and casts have to pick up the changes of
    // each step on their own.
    for (int step = 0; step < 120; ++step) {
        for (Collider* c : all) {
            Transform& t = c->transform();
            // Out of 100 rolls 80 are small steps and 2 long jumps; the other changes take 1 or 2
            // each, and 89 to 99 leave the collider alone.
            const int roll = random.Range(0, 100);
            if (roll < 80) {
                // Works on the world position, so it also suits a ball under a parent. Moving a
                // parent carries its children along, even those already handled in this step.
                t.SetPosition(t.position() + Vector3{random.Range(-0.4f, 0.4f), 0, random.Range(-0.4f, 0.4f)});
            } else if (roll < 82) {
                t.SetPosition({random.Range(-40.0f, 40.0f), random.Range(-2.0f, 2.0f), random.Range(-40.0f, 40.0f)});
            } else if (roll < 83) {
                // Mostly while a move of it waits to be seen.
                c->SetEnabled(!c->enabled());
                // Switching off keeps the old number, which does no harm, since the walks below
                // skip colliders outside the world.
                if (c->enabled())
                    entered[c] = entries++;
            } else if (roll < 84) {
                t.SetEulerAngles({0, random.Range(0.0f, 360.0f), 0});
            } else if (roll < 86) {
                // Balls on a root object take a short way to their new box; a new size must not be missed.
                t.SetLocalScale(Vector3::one() * random.Range(0.5f, 3.0f));
            } else if (roll < 87) {
                // Walls draw the same roll but are left as they are.
                if (auto* ball = dynamic_cast<SphereCollider*>(c))
                    ball->SetRadius(random.Range(0.1f, 2.0f));
            } else if (roll < 88) {
                // Moves the shape away from its object's position and back, so the transform alone
                // does not tell where the collider is.
                c->SetCenter(c->center() == Vector3::zero() ? Vector3{1.5f, 0, -1} : Vector3::zero());
            } else if (roll < 89) {
                // Under a parent the ball sits where the parent's placement puts it.
                Transform* other = &all[static_cast<size_t>(random.Range(0, 400))]->transform();
                // A transform that has a parent is freed again. One that drew itself or something
                // below it also gets no parent, as that would close a loop in the hierarchy.
                t.SetParent(t.parent() || other == &t || other->IsChildOf(t) ? nullptr : other);
            }
        }
        for (int q = 0; q < 8; ++q) {
            const Vector3 center{random.Range(-45.0f, 45.0f), random.Range(-1.0f, 1.0f), random.Range(-45.0f, 45.0f)};
            // The last of the eight queries has an endless radius and must list everything in the
            // world.
            const float radius = q == 7 ? Physics::kInfinity : random.Range(0.0f, 12.0f);
            std::vector<Collider*> expected;
            for (Collider* c : all) {
                if (c->isInWorld() && c->OverlapsSphere(center, radius))
                    expected.push_back(c);
            }
            // The list was filled in creation order, which stops matching the entry order once a
            // collider has been switched off and on.
            std::sort(expected.begin(), expected.end(),
                      [&](Collider* a, Collider* b) { return entered[a] < entered[b]; });
            ASSERT_EQ(physics->OverlapSphere(center, radius), expected) << "step " << step << " query " << q;
        }
        // Casts read the tree, which catches up with the moves only when asked.
        const Vector3 from{random.Range(-45.0f, 45.0f), 0, random.Range(-45.0f, 45.0f)};
        const float angle = random.Range(0.0f, 6.2832f);
        const Vector3 dir{std::cos(angle), 0, std::sin(angle)};
        geom::Vec o(from), d(dir);
        d = d * (1.0 / std::sqrt(geom::SqrLength(d)));
        Collider* best = nullptr;
        double bestT = 0.0;
        for (Collider* c : all) {
            double t;
            geom::Vec n;
            if (c->isInWorld() && geom::Cast(c->worldShape(), o, d, 0.0, 90.0, t, n) &&
                (!best || t < bestT || (t == bestT && entered[c] < entered[best]))) {
                best = c;
                bestT = t;
            }
        }
        RaycastHit hit;
        ASSERT_EQ(physics->Raycast(from, dir, hit, 90.0f), best != nullptr) << "step " << step;
        if (best) {
            EXPECT_EQ(hit.collider, best) << "step " << step;
        }
    }
}

} // namespace
} // namespace vh
