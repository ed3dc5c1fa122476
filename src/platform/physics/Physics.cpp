// Bullet holds the colliders in a dynamic AABB tree (btDbvtBroadphase inside a btCollisionWorld) and keeps the
// pairs whose boxes overlap; every answer is then decided by the exact tests of Geometry.h. Bullet's own
// narrow phase is never used: its collision margins would let near misses count.
#include "platform/physics/Physics.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <cmath>
#include <string>

namespace vh {

namespace detail {

struct ColliderBody {
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    geom::ShapeKind kind = geom::ShapeKind::Sphere;
    double dims[3] = {-1.0, -1.0, -1.0};
};

} // namespace detail

namespace {

// Boxes in the tree are grown a little past the exact volume so float rounding never drops a candidate.
constexpr double kPadAbsolute = 1e-4;
constexpr double kPadRelative = 1e-5;

btVector3 ToBt(geom::Vec v) {
    return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}

bool IsFinite(geom::Vec v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double PadFor(geom::Vec lo, geom::Vec hi) {
    double m =
        std::max({std::abs(lo.x), std::abs(lo.y), std::abs(lo.z), std::abs(hi.x), std::abs(hi.y), std::abs(hi.z)});
    return kPadAbsolute + kPadRelative * m;
}

Collider* ColliderOf(const btBroadphaseProxy* proxy) {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return static_cast<Collider*>(object->getUserPointer());
}

struct AabbCollector : btBroadphaseAabbCallback {
    std::vector<Collider*>& out;
    explicit AabbCollector(std::vector<Collider*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(ColliderOf(proxy));
        return true;
    }
};

struct RayCollector : btBroadphaseRayCallback {
    std::vector<Collider*>& out;
    RayCollector(std::vector<Collider*>& o, const btVector3& direction, btScalar length) : out(o) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(ColliderOf(proxy));
        return true;
    }
};

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

} // namespace

struct Physics::Impl {
    // Bullet's default pools are sized for a dynamics world; no contact manifold is ever made here.
    static btDefaultCollisionConstructionInfo SmallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 16;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
        return info;
    }

    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    std::vector<Collider*> dirty;
    uint64_t nextSeq = 1;
    // Trigger pairs (entry numbers, lower first) that overlapped after the last fixed step, sorted.
    std::vector<std::pair<uint64_t, uint64_t>> touching;
    uint32_t ignore[32] = {};
    int count = 0;
    std::vector<Collider*> scratch;
};

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
    // Colliders still in the world (only if the world is torn down oddly) must not point at a dead system.
    for (int i = impl_->world.getNumCollisionObjects() - 1; i >= 0; --i) {
        auto* collider = static_cast<Collider*>(impl_->world.getCollisionObjectArray()[i]->getUserPointer());
        Remove(*collider);
    }
}

Physics& Physics::Get(World& world) {
    if (Physics* existing = world.GetSystem<Physics>())
        return *existing;
    return world.AddSystem<Physics>();
}

int Physics::colliderCount() const {
    return impl_->count;
}

void Physics::Add(Collider& c) {
    if (c.body_)
        return;
    c.physics_ = this;
    c.entrySeq_ = impl_->nextSeq++;
    c.dirty_ = false;
    c.shape_ = c.ComputeShape();
    c.body_ = new detail::ColliderBody;
    c.body_->object.setUserPointer(&c);
    UpdateBody(c);
    impl_->world.addCollisionObject(&c.body_->object, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    UpdateBody(c);
    c.transform().AddListener(&c);
    ++impl_->count;
}

void Physics::Remove(Collider& c) {
    if (!c.body_) {
        c.physics_ = nullptr;
        return;
    }
    c.transform().RemoveListener(&c);
    if (c.dirty_) {
        std::erase(impl_->dirty, &c);
        c.dirty_ = false;
    }
    impl_->world.removeCollisionObject(&c.body_->object);
    delete c.body_;
    c.body_ = nullptr;
    c.physics_ = nullptr;
    --impl_->count;
}

void Physics::MarkDirty(Collider& c) {
    c.dirty_ = true;
    impl_->dirty.push_back(&c);
}

void Physics::SyncTransforms() {
    // Moving one collider never marks another, so the list does not grow while it is walked.
    for (Collider* c : impl_->dirty) {
        c->dirty_ = false;
        c->shape_ = c->ComputeShape();
        UpdateBody(*c);
    }
    impl_->dirty.clear();
}

void Physics::UpdateBody(Collider& c) {
    detail::ColliderBody& body = *c.body_;
    const geom::Shape& s = c.shape_;
    double dims[3] = {0.0, 0.0, 0.0};
    btTransform placement = btTransform::getIdentity();
    placement.setOrigin(ToBt(s.center));
    switch (s.kind) {
    case geom::ShapeKind::Sphere:
        dims[0] = s.radius;
        break;
    case geom::ShapeKind::Box:
        dims[0] = s.half.x, dims[1] = s.half.y, dims[2] = s.half.z;
        placement.setBasis(btMatrix3x3(ToBt(s.axes[0]).x(), ToBt(s.axes[1]).x(), ToBt(s.axes[2]).x(),
                                       ToBt(s.axes[0]).y(), ToBt(s.axes[1]).y(), ToBt(s.axes[2]).y(),
                                       ToBt(s.axes[0]).z(), ToBt(s.axes[1]).z(), ToBt(s.axes[2]).z()));
        break;
    case geom::ShapeKind::Capsule: {
        geom::Vec along = s.b - s.a;
        dims[0] = s.radius;
        dims[1] = std::sqrt(geom::SqrLength(along));
        if (dims[1] > 0.0) {
            // Bullet's capsule lies along its local y axis; any basis with y along the segment will do.
            btVector3 y = ToBt(along * (1.0 / dims[1])).normalized();
            btVector3 x, z;
            btPlaneSpace1(y, x, z);
            z = x.cross(y);
            placement.setBasis(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()));
        }
        break;
    }
    }

    bool sameShape = body.shape && body.kind == s.kind && std::equal(dims, dims + 3, body.dims);
    if (!sameShape) {
        std::unique_ptr<btCollisionShape> shape;
        switch (s.kind) {
        case geom::ShapeKind::Sphere:
            shape = std::make_unique<btSphereShape>(static_cast<btScalar>(dims[0]));
            break;
        case geom::ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt({dims[0], dims[1], dims[2]}));
            box->setMargin(0);
            shape = std::move(box);
            break;
        }
        case geom::ShapeKind::Capsule:
            shape = std::make_unique<btCapsuleShape>(static_cast<btScalar>(dims[0]), static_cast<btScalar>(dims[1]));
            break;
        }
        body.object.setCollisionShape(shape.get());
        body.shape = std::move(shape);
        body.kind = s.kind;
        std::copy(dims, dims + 3, body.dims);
    }
    body.object.setWorldTransform(placement);

    btBroadphaseProxy* proxy = body.object.getBroadphaseHandle();
    if (!proxy)
        return;
    geom::Aabb box = geom::BoundsOf(s);
    if (!IsFinite(box.min) || !IsFinite(box.max)) {
        // A collider placed at a non-number position can never be touched; keep the tree itself sane.
        box = {{}, {}};
    }
    double pad = PadFor(box.min, box.max);
    geom::Vec grow{pad, pad, pad};
    impl_->broadphase.setAabb(proxy, ToBt(box.min - grow), ToBt(box.max + grow), &impl_->dispatcher);
}

bool Physics::Cast(Vector3 origin, Vector3 direction, double inflate, float maxDistance, LayerMask mask,
                   RaycastHit& hit) {
    SyncTransforms();
    geom::Vec o(origin), d(direction);
    double len = std::sqrt(geom::SqrLength(d));
    if (impl_->count == 0 || !IsFinite(o) || !(len > 0.0) || !std::isfinite(len) || !(maxDistance >= 0.0f) ||
        !(inflate >= 0.0) || !std::isfinite(inflate))
        return false;
    d = d * (1.0 / len);
    double maxT = maxDistance;

    // An endless cast only needs to reach past the far side of everything in the tree.
    btVector3 worldMin, worldMax;
    impl_->broadphase.getBroadphaseAabb(worldMin, worldMax);
    double reach = 0.0;
    for (int i = 0; i < 3; ++i) {
        double far = std::max(std::abs(worldMin[i] - o[i]), std::abs(worldMax[i] - o[i]));
        reach += far * far;
    }
    double length = std::min(maxT, std::sqrt(reach) + inflate + 1.0);

    std::vector<Collider*>& candidates = impl_->scratch;
    candidates.clear();
    btVector3 from = ToBt(o), dir = ToBt(d);
    RayCollector collector(candidates, dir, static_cast<btScalar>(length));
    auto grow = static_cast<btScalar>(inflate + PadFor(o, o + d * length));
    impl_->broadphase.rayTest(from, ToBt(o + d * length), collector, btVector3(-grow, -grow, -grow),
                              btVector3(grow, grow, grow));

    Collider* best = nullptr;
    double bestT = 0.0;
    geom::Vec bestN;
    for (Collider* c : candidates) {
        if (!mask.Contains(c->sceneObject().layer))
            continue;
        double t;
        geom::Vec n;
        if (!geom::Cast(c->shape_, o, d, inflate, maxT, t, n))
            continue;
        if (!best || t < bestT || (t == bestT && c->entrySeq_ < best->entrySeq_)) {
            best = c;
            bestT = t;
            bestN = n;
        }
    }
    if (!best)
        return false;
    geom::Vec centre = o + d * bestT;
    hit.collider = best;
    hit.distance = static_cast<float>(bestT);
    hit.normal = bestN.ToVector3();
    hit.point = (inflate > 0.0 ? geom::ClosestPoint(best->shape_, centre) : centre).ToVector3();
    return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask) {
    return Cast(origin, direction, 0.0, maxDistance, mask, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask) {
    RaycastHit unused;
    return Cast(origin, direction, 0.0, maxDistance, mask, unused);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) {
    return Cast(ray.origin, ray.direction, 0.0, maxDistance, mask, hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask) {
    RaycastHit unused;
    return Cast(ray.origin, ray.direction, 0.0, maxDistance, mask, unused);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerMask mask) {
    Vector3 d = end - start;
    return Cast(start, d, 0.0, d.magnitude(), mask, hit);
}

bool Physics::Linecast(Vector3 start, Vector3 end, LayerMask mask) {
    RaycastHit unused;
    return Linecast(start, end, unused, mask);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, LayerMask mask) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, mask, found);
    return found;
}

void Physics::OverlapSphere(Vector3 center, float radius, LayerMask mask, std::vector<Collider*>& found) {
    SyncTransforms();
    found.clear();
    geom::Vec c(center);
    if (impl_->count == 0 || !IsFinite(c) || !(radius >= 0.0f))
        return;
    // An endless radius (a whole-map query) is allowed: the box is then unbounded and every test passes.
    double r = radius;
    geom::Vec lo = c - geom::Vec{r, r, r}, hi = c + geom::Vec{r, r, r};
    double pad = std::isfinite(r) ? PadFor(lo, hi) : 0.0;
    geom::Vec grow{pad, pad, pad};
    AabbCollector collector(found);
    impl_->broadphase.aabbTest(ToBt(lo - grow), ToBt(hi + grow), collector);
    std::erase_if(found, [&](Collider* col) {
        return !mask.Contains(col->sceneObject().layer) || !geom::OverlapsSphere(col->shape_, c, r);
    });
    std::sort(found.begin(), found.end(), [](Collider* a, Collider* b) { return a->entrySeq_ < b->entrySeq_; });
}

bool Physics::CheckSphere(Vector3 center, float radius, LayerMask mask) {
    return !OverlapSphere(center, radius, mask).empty();
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask mask) {
    return Cast(origin, direction, radius, maxDistance, mask, hit);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask) {
    return Cast(ray.origin, ray.direction, radius, maxDistance, mask, hit);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Log::Warning("IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(layerA) + " and " +
                     std::to_string(layerB));
        return;
    }
    if (ignore) {
        impl_->ignore[layerA] |= 1u << layerB;
        impl_->ignore[layerB] |= 1u << layerA;
    } else {
        impl_->ignore[layerA] &= ~(1u << layerB);
        impl_->ignore[layerB] &= ~(1u << layerA);
    }
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (!ValidLayer(layerA) || !ValidLayer(layerB))
        return false;
    return (impl_->ignore[layerA] >> layerB & 1u) != 0;
}

void Physics::OnAfterFixedUpdate(World&) {
    SyncTransforms();
    impl_->world.computeOverlappingPairs();

    struct Contact {
        uint64_t lo, hi;
        Collider* first;
        Collider* second;
    };
    std::vector<Contact> now;
    btBroadphasePairArray& pairs = impl_->world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        Collider* a = ColliderOf(pairs[i].m_pProxy0);
        Collider* b = ColliderOf(pairs[i].m_pProxy1);
        if (!a->isTrigger() && !b->isTrigger())
            continue;
        // The colliders of one object never report contacts with each other.
        if (&a->sceneObject() == &b->sceneObject())
            continue;
        if (GetIgnoreLayerCollision(a->sceneObject().layer, b->sceneObject().layer))
            continue;
        if (!geom::Overlaps(a->shape_, b->shape_))
            continue;
        if (a->entrySeq_ > b->entrySeq_)
            std::swap(a, b);
        now.push_back({a->entrySeq_, b->entrySeq_, a, b});
    }
    // Entry order makes the order of the calls independent of Bullet's pair storage.
    std::sort(now.begin(), now.end(),
              [](const Contact& x, const Contact& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });

    std::vector<std::pair<uint64_t, uint64_t>> previous;
    previous.swap(impl_->touching);
    impl_->touching.reserve(now.size());
    for (const Contact& c : now)
        impl_->touching.emplace_back(c.lo, c.hi);

    for (const Contact& c : now) {
        if (std::binary_search(previous.begin(), previous.end(), std::make_pair(c.lo, c.hi)))
            continue;
        // A handler of an earlier contact may have switched one of these off; its entry number then changed.
        if (c.first->entrySeq_ != c.lo || c.second->entrySeq_ != c.hi || !c.first->isInWorld() ||
            !c.second->isInWorld())
            continue;
        DispatchTriggerEnter(*c.first, *c.second);
        DispatchTriggerEnter(*c.second, *c.first);
    }
}

void Physics::DispatchTriggerEnter(Collider& self, Collider& other) {
    SceneObject& object = self.sceneObject();
    // A handler may add components; the ones present when the contact began are told.
    std::vector<Component*> receivers;
    receivers.reserve(object.components().size());
    for (const auto& component : object.components())
        receivers.push_back(component.get());
    for (Component* component : receivers) {
        if (!object.activeInHierarchy())
            break;
        component->OnTriggerEnter(other);
    }
}

} // namespace vh
