// The collision world of one World: ray, line, sphere-overlap and sphere-cast queries over the colliders, and
// the trigger contacts reported after each fixed step. A grid of padded boxes (sphere queries) and Bullet's
// box tree (casts, contacts) narrow the candidates; an exact test decides, so a collider counts exactly when
// it touches or overlaps.
//
// Casts (rays, lines, sphere casts) never hit a collider that their start already touches or lies in: a ray
// from inside a box does not hit that box, but does hit what lies beyond it. Every query sees trigger
// colliders too, and a collider moved this frame is found at its new place.
#pragma once

#include "platform/World.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Ray.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace vh {

class Collider;
class Transform;
namespace geom {
struct Vec;
}

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    // From the cast's origin along its direction: for a sphere cast, how far the sphere's centre travelled.
    float distance = 0.0f;

    Transform* transform() const;
};

class Physics final : public WorldSystem {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    Physics();
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // The world's collision world, created on first use.
    static Physics& Get(World& world);

    // Nearest hit along the ray within maxDistance; ties go to the collider that entered the world first.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::Everything());
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::Everything());
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::Everything());
    bool Raycast(const Ray& ray, float maxDistance = kInfinity, LayerMask mask = LayerMask::Everything());
    // Whether anything lies on the segment from start to end; hit is the one nearest to start.
    bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerMask mask = LayerMask::Everything());
    bool Linecast(Vector3 start, Vector3 end, LayerMask mask = LayerMask::Everything());

    // Every collider that touches or intersects the sphere, in the order the colliders entered the world.
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, LayerMask mask = LayerMask::Everything());
    // The same into `out` (cleared first), so callers that query every frame can keep one buffer.
    void OverlapSphere(Vector3 center, float radius, LayerMask mask, std::vector<Collider*>& out);
    bool CheckSphere(Vector3 center, float radius, LayerMask mask = LayerMask::Everything());

    // First collider the moving sphere meets; hit.point lies on that collider.
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                    LayerMask mask = LayerMask::Everything());
    bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                    LayerMask mask = LayerMask::Everything());

    // Trigger contacts between the two layers (either order) are switched off or on again. Queries ignore it.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // Brings every moved collider up to date; queries and contacts do it themselves.
    void SyncTransforms();
    int colliderCount() const;
    // Colliders whose move or change waits for the next query (a ball moved inside its grid box never waits).
    int waitingCount() const;
    // Cells of the sphere queries' grid that hold a box (a cell goes when its last box leaves).
    int gridCellCount() const;

    // Trigger contacts: each pair that started overlapping in this step gets OnTriggerEnter.
    void OnAfterFixedUpdate(World& world) override;

private:
    friend class Collider;
    struct Impl;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void MarkDirty(Collider& collider);
    void TriggerChanged(Collider& collider);
    void UpdateBody(Collider& collider);
    // A moved ball on a root object brought up to date from its position: Kept when it stays inside its grid
    // box, Moved when its volume is new but its box needs a look (its centre before is in `from`), General
    // when it needs the general path (a parent, an offset, a scale or position at no number).
    enum class BallRefresh { Kept, Moved, General };
    BallRefresh RefreshBall(Collider& collider, geom::Vec& from);
    // A new padded box for a ball that left its old one, leading along its move.
    void ReboxBall(Collider& collider, geom::Vec from);
    void FitBallRange(Collider& collider);
    // Moved colliders' volumes and grid boxes only: enough for sphere queries, which never read the tree.
    void SyncShapes();
    bool Cast(Vector3 origin, Vector3 direction, double inflate, float maxDistance, LayerMask mask, RaycastHit& hit);
    void DispatchTriggerEnter(Collider& self, Collider& other);

    std::unique_ptr<Impl> impl_;
};

} // namespace vh
