// Ray casts, line casts and sphere casts: nearest hit, contact point and normal, distance limits, masks and the
// rule that a cast ignores colliders its start touches or lies in.
#include "platform/physics/PhysicsTestSupport.h"

namespace vh {
namespace {

using test::PhysicsFixture;

// Casts rays, segments and spheres through small scenes whose contacts can be worked out by hand,
// and compares the physics answers with those numbers. The larger tests are tables: each row is
// cast twice, once through the overload that fills a RaycastHit and once through another overload
// that must agree on whether anything was hit. Rows that expect a hit then have the details of the
// hit checked. The smaller tests build their own scene to pin down one rule, such as who wins a
// tie.
void ExpectNear(Vector3 got, Vector3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class RaycastTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        // Along +z from the origin, entered out of distance order: a ball, a box, a capsule lying along x.
        Place<SphereCollider>("far ball", {0, 0, 15}, 3);
        // The last argument is the layer that the masks below select by: the box is on 1, the
        // capsule on 2, the ball on 3. A mask of ~(1 << 1) therefore drops only the box, and 1 <<
        // 3 keeps only the ball.
        BoxCollider* box = Place<BoxCollider>("near box", {0, 0, 5}, 1);
        // One unit deep about z = 5, so the near face is at z = 4.5, the distance most rows
        // expect. The sides reach x and y = ±1, which the side-face and grazing rows depend on.
        box->SetSize({2, 2, 1});
        CapsuleCollider* capsule = Place<CapsuleCollider>("mid capsule", {0, 0, 10}, 2);
        // Lying along x, the capsule still shows its 0.5 radius to a ray along z, so it is met at
        // 9.5. Its cap ends at x = 1, which is why a ray from x = 5 travels 4.
        capsule->SetDirection(CapsuleCollider::XAxis);
    }
};

struct RayCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
    LayerMask mask;
    const char* hitName; // null for a miss
    // Distance and normal are read only for rows that expect a hit; a miss leaves them at zero.
    float distance;
    Vector3 normal;
};

TEST_F(RaycastTest, NearestHitAmongSeveral) {
    const float inf = Physics::kInfinity;
    const RayCase cases[] = {
        {"nearest of three", {0, 0, 0}, {0, 0, 1}, inf, LayerMask::Everything(), "near box", 4.5f, {0, 0, -1}},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, inf, LayerMask::Everything(), "near box", 4.5f, {0, 0, -1}},
        {"exactly at max distance", {0, 0, 0}, {0, 0, 1}, 4.5f, LayerMask::Everything(), "near box", 4.5f, {0, 0, -1}},
        {"short of max distance", {0, 0, 0}, {0, 0, 1}, 4.49f, LayerMask::Everything(), nullptr, 0, {}},
        {"mask skips the box", {0, 0, 0}, {0, 0, 1}, inf, ~(1 << 1), "mid capsule", 9.5f, {0, 0, -1}},
        {"mask leaves the ball", {0, 0, 0}, {0, 0, 1}, inf, 1 << 3, "far ball", 14.5f, {0, 0, -1}},
        {"from between", {0, 0, 7}, {0, 0, 1}, inf, LayerMask::Everything(), "mid capsule", 2.5f, {0, 0, -1}},
        {"backwards", {0, 0, 20}, {0, 0, -1}, inf, LayerMask::Everything(), "far ball", 4.5f, {0, 0, 1}},
        {"inside the box: not that box",
         {0, 0, 5},
         {0, 0, 1},
         inf,
         LayerMask::Everything(),
         "mid capsule",
         4.5f,
         {0, 0, -1}},
        {"inside the box, looking back: nothing", {0, 0, 5}, {0, 0, -1}, inf, LayerMask::Everything(), nullptr, 0, {}},
        {"on the box face: not that box",
         {0, 0, 4.5f},
         {0, 0, 1},
         inf,
         LayerMask::Everything(),
         "mid capsule",
         5.0f,
         {0, 0, -1}},
        {"capsule cap from the side",
         {5, 0, 10},
         {-1, 0, 0},
         inf,
         LayerMask::Everything(),
         "mid capsule",
         4.0f,
         {1, 0, 0}},
        {"box side face", {-5, 0.5f, 5}, {1, 0, 0}, inf, LayerMask::Everything(), "near box", 4.0f, {-1, 0, 0}},
        {"grazing the box edge counts",
         {-5, 1, 4.5f},
         {1, 0, 0},
         inf,
         LayerMask::Everything(),
         "near box",
         4.0f,
         {-1, 0, 0}},
        {"just above the box", {-5, 1.001f, 5}, {1, 0, 0}, inf, LayerMask::Everything(), nullptr, 0, {}},
        {"ball from above", {0, 10, 15}, {0, -1, 0}, inf, LayerMask::Everything(), "far ball", 9.5f, {0, 1, 0}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, LayerMask::Everything(), nullptr, 0, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = physics->Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask);
        EXPECT_EQ(physics->Raycast(Ray(c.origin, c.direction), c.maxDistance, c.mask), got);
        // An assertion rather than an expectation: it leaves the test on a mismatch, so the lines
        // below never use a hit that was not reported or a null name.
        ASSERT_EQ(got, c.hitName != nullptr);
        if (!got)
            continue;
        EXPECT_EQ(hit.collider->sceneObject().name, c.hitName);
        EXPECT_EQ(hit.transform(), &hit.collider->transform());
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // The direction must be normalised here. For the row with {0, 0, 7} the point is 4.5 along
        // z, where the raw vector would give 31.5.
        ExpectNear(hit.point, c.origin + c.direction.normalized() * c.distance);
        ExpectNear(hit.normal, c.normal);
    }
}

TEST_F(RaycastTest, TriggersAreHitToo) {
    // The box stays the nearest collider, so if triggers were skipped the ray would go on to the
    // capsule at 9.5 and the name check would fail.
    world.FindObject("near box")->GetComponent<Collider>()->SetIsTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "near box");
}

TEST_F(RaycastTest, LinecastBlockedAndClear) {
    struct LineCase {
        const char* name;
        // The end is a point, not a direction, so the segment's own length is the limit. Ending at
        // z = 4.5 touches the box face and counts; ending at 4.4 does not.
        Vector3 start, end;
        LayerMask mask;
        const char* hitName;
    };
    const LineCase cases[] = {
        {"through the box", {0, 0, 0}, {0, 0, 6}, LayerMask::Everything(), "near box"},
        {"ends on the box face", {0, 0, 0}, {0, 0, 4.5f}, LayerMask::Everything(), "near box"},
        {"stops short", {0, 0, 0}, {0, 0, 4.4f}, LayerMask::Everything(), nullptr},
        {"beside everything", {3, 0, 0}, {3, 0, 20}, LayerMask::Everything(), nullptr},
        {"box masked out, capsule blocks", {0, 0, 0}, {0, 0, 20}, ~(1 << 1), "mid capsule"},
        {"reversed: nearest to the start", {0, 0, 20}, {0, 0, 0}, LayerMask::Everything(), "far ball"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = physics->Linecast(c.start, c.end, hit, c.mask);
        EXPECT_EQ(physics->Linecast(c.start, c.end, c.mask), got);
        ASSERT_EQ(got, c.hitName != nullptr);
        if (got) {
            EXPECT_EQ(hit.collider->sceneObject().name, c.hitName);
        }
    }
}

// Both balls are the same size in the same place, so both are met at 4.5 and only the order of
// entry can decide. Swapping the two placements would swap the expected name.
TEST_F(PhysicsFixture, EqualDistancesGoToTheFirstEntered) {
    Place<SphereCollider>("first", {0, 0, 5});
    Place<SphereCollider>("second", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "first");
}

TEST_F(PhysicsFixture, EndlessRayReachesFarColliders) {
    Place<SphereCollider>("far", {0, 0, 50000});
    Place<SphereCollider>("ground", {0, -4000, 0})->SetRadius(10);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, Vector3::forward(), hit));
    // The ball's radius is 0.5, hence 50000 - 0.5. Floats of this size are about 0.004 apart, so
    // the tolerance is wider than the usual 1e-4.
    EXPECT_NEAR(hit.distance, 49999.5f, 0.01f);
    // Straight down from high above, as a grid scan does.
    ASSERT_TRUE(physics->Raycast({0, 5000, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "ground");
    // The top of the ball is -4000 + 10, reached after a fall of 8990 units.
    EXPECT_NEAR(hit.point.y, -3990.0f, 0.01f);
}

struct SphereCastCase {
    const char* name;
    Vector3 origin;
    float radius;
    Vector3 direction;
    float maxDistance;
    const char* hitName;
    // How far the sphere's centre travels before contact, not the distance to the contact point. A
    // radius of 0.5 meets the wall face at 9.5 after 9.0.
    float distance;
    Vector3 point;
    // Points from the contact towards the sphere's centre. On the cube's edge that is the slanted
    // {0.5, 0, -0.866} rather than a face normal.
    Vector3 normal;
};

TEST_F(PhysicsFixture, SphereCastTravelDistance) {
    // A wall whose near face is the plane z = 9.5, a cube with its near face at z = 19, a ball and a capsule.
    Place<BoxCollider>("wall", {0, 0, 10})->SetSize({20, 20, 1});
    // The targets stand 40 units apart in x and the wall reaches only x = ±10, so each row meets
    // just the one it aims at. The cube's side is at x = 41: a unit sphere centred at 42.01 passes
    // it by 0.01.
    Place<BoxCollider>("cube", {40, 0, 20})->SetSize({2, 2, 2});
    Place<SphereCollider>("ball", {-40, 0, 10});
    Place<CapsuleCollider>("post", {80, 0, 10});
    const float inf = Physics::kInfinity;
    // The sphere touches when its centre is 1 from the edge. With 0.5 of that sideways, 0.866 is
    // left along z, so the travel is about 18.134, a little more than the 18 for the flat face.
    const float edgeZ = 19.0f - std::sqrt(1.0f - 0.25f); // radius 1, centre 0.5 beside the cube's edge x = 41
    const SphereCastCase cases[] = {
        {"wall head on", {0, 0, 0}, 0.5f, {0, 0, 1}, inf, "wall", 9.0f, {0, 0, 9.5f}, {0, 0, -1}},
        {"wall, bigger sphere", {3, 2, 0}, 2.0f, {0, 0, 1}, inf, "wall", 7.5f, {3, 2, 9.5f}, {0, 0, -1}},
        {"wall at max distance", {0, 0, 0}, 0.5f, {0, 0, 1}, 9.0f, "wall", 9.0f, {0, 0, 9.5f}, {0, 0, -1}},
        {"wall out of reach", {0, 0, 0}, 0.5f, {0, 0, 1}, 8.9f, nullptr, 0, {}, {}},
        {"ray-thin sphere", {0, 0, 0}, 0.0f, {0, 0, 1}, inf, "wall", 9.5f, {0, 0, 9.5f}, {0, 0, -1}},
        {"cube face", {40.5f, 0, 0}, 1.0f, {0, 0, 1}, inf, "cube", 18.0f, {40.5f, 0, 19}, {0, 0, -1}},
        {"cube edge, rounded",
         {41.5f, 0, 0},
         1.0f,
         {0, 0, 1},
         inf,
         "cube",
         edgeZ,
         {41, 0, 19},
         {0.5f, 0, -std::sqrt(0.75f)}},
        {"cube passed by", {42.01f, 0, 0}, 1.0f, {0, 0, 1}, inf, nullptr, 0, {}, {}},
        {"ball", {-40, 0, 0}, 0.5f, {0, 0, 1}, inf, "ball", 9.0f, {-40, 0, 9.5f}, {0, 0, -1}},
        {"ball grazed", {-39, 0, 0}, 0.5f, {0, 0, 1}, inf, "ball", 10.0f, {-39.5f, 0, 10}, {1, 0, 0}},
        {"capsule side", {80, 0.5f, 0}, 0.5f, {0, 0, 1}, inf, "post", 9.0f, {80, 0.5f, 9.5f}, {0, 0, -1}},
        {"capsule cap from above", {80, 10, 10}, 0.5f, {0, -1, 0}, inf, "post", 8.5f, {80, 1, 10}, {0, 1, 0}},
        {"starting in the wall: not the wall", {0, 0, 9.8f}, 0.5f, {0, 0, 1}, inf, nullptr, 0, {}, {}},
        {"starting against the wall: not the wall", {0, 0, 9.0f}, 0.5f, {0, 0, 1}, inf, nullptr, 0, {}, {}},
    };
    for (const SphereCastCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = physics->SphereCast(c.origin, c.radius, c.direction, hit, c.maxDistance);
        // A separate result keeps this second cast from overwriting the hit checked below.
        RaycastHit viaRay;
        EXPECT_EQ(physics->SphereCast(Ray(c.origin, c.direction), c.radius, viaRay, c.maxDistance), got);
        ASSERT_EQ(got, c.hitName != nullptr);
        if (!got)
            continue;
        EXPECT_EQ(hit.collider->sceneObject().name, c.hitName);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        ExpectNear(hit.point, c.point);
        ExpectNear(hit.normal, c.normal);
    }
}

TEST_F(PhysicsFixture, SphereCastPicksTheFirstContactNotTheNearestCentre) {
    // The ball off to the side is touched before the one straight ahead.
    Place<SphereCollider>("ahead", {0, 0, 10});
    Place<SphereCollider>("beside", {0.8f, 0, 6});
    RaycastHit hit;
    ASSERT_TRUE(physics->SphereCast({0, 0, 0}, 0.5f, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "beside");
    // The centres are 0.8 apart sideways and the radii add up to 1, so contact comes sqrt(1 -
    // 0.64) = 0.6 before z = 6, at 5.4. The ball ahead would be met only at 9.
    EXPECT_NEAR(hit.distance, 6.0f - 0.6f, 1e-4f);
    // The contact point must lie on the struck ball's surface, 0.5 from its centre.
    EXPECT_NEAR(Vector3::Distance(hit.point, {0.8f, 0, 6}), 0.5f, 1e-4f);
}

} // namespace
} // namespace vh
