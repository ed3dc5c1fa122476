// Bullet's dynamic box tree (btDbvt) holds the colliders; every answer is then decided by the exact tests of
// Geometry.h. Nothing of Bullet's pair machinery is used: pairs of solid colliders never matter (only a trigger
// reports contacts), so a collider's move costs a box check and, now and then, a tree update, and trigger
// contacts are found by asking the tree around each trigger after the step.
#include "platform/physics/Physics.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace vh {

namespace {

// Boxes in the tree are grown a little past the exact volume so float rounding never drops a candidate.
constexpr double kPadAbsolute = 1e-4;
constexpr double kPadRelative = 1e-5;
// A leaf's box is kept this much larger than its collider, so small moves need no tree update at all: a
// creep walking 5 units a second re-enters the tree about every tenth step. Answers do not depend on it (the
// exact test decides), only how many candidates a query tests.
constexpr btScalar kLeafMargin = 1.0f;

btVector3 ToBt(geom::Vec v) {
    return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}

bool IsFinite(geom::Vec v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double PadFor(geom::Vec lo, geom::Vec hi) {
    // Chained rather than over a list: this runs for every moved collider in every step.
    const double m =
        std::max(std::max(std::max(std::abs(lo.x), std::abs(lo.y)), std::max(std::abs(lo.z), std::abs(hi.x))),
                 std::max(std::abs(hi.y), std::abs(hi.z)));
    return kPadAbsolute + kPadRelative * m;
}

Collider* ColliderOf(const btDbvtNode* leaf) {
    return static_cast<Collider*>(leaf->data);
}

struct Collector : btDbvt::ICollide {
    std::vector<Collider*>& out;
    explicit Collector(std::vector<Collider*>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(ColliderOf(leaf)); }
};

// The padded box of a shape, or an empty box at the origin for one placed at a non-number position (it can
// never be touched; the tree itself stays sane).
btDbvtVolume VolumeOf(const geom::Shape& s) {
    geom::Aabb box = geom::BoundsOf(s);
    if (!IsFinite(box.min) || !IsFinite(box.max))
        box = {{}, {}};
    double pad = PadFor(box.min, box.max);
    geom::Vec grow{pad, pad, pad};
    return btDbvtVolume::FromMM(ToBt(box.min - grow), ToBt(box.max + grow));
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

} // namespace

struct Physics::Impl {
    btDbvt tree;
    btNodeStack stack;
    btAlignedObjectArray<const btDbvtNode*> rayStack;

    std::vector<Collider*> dirty;
    // Every trigger in the world; each knows its slot, so leaving is a swap with the last.
    std::vector<Collider*> triggers;
    uint64_t nextSeq = 1;
    struct Contact {
        uint64_t lo, hi;
        Collider* first;
        Collider* second;
    };
    // Trigger pairs (entry numbers, lower first) that overlapped after the last fixed step, sorted.
    std::vector<std::pair<uint64_t, uint64_t>> touching, previous;
    std::vector<Contact> now;
    uint32_t ignore[32] = {};
    int count = 0;
    std::vector<Collider*> scratch;
    std::vector<Collider*> around;
    // Set by a leaf update; the tree is then rebalanced a little at the next sync.
    bool reshaped = false;

    void AddTrigger(Collider& c) {
        c.triggerSlot_ = static_cast<int>(triggers.size());
        triggers.push_back(&c);
    }
    void RemoveTrigger(Collider& c) {
        if (c.triggerSlot_ < 0)
            return;
        Collider* last = triggers.back();
        triggers[static_cast<size_t>(c.triggerSlot_)] = last;
        last->triggerSlot_ = c.triggerSlot_;
        triggers.pop_back();
        c.triggerSlot_ = -1;
    }
    void CollectAround(const btDbvtVolume& volume, std::vector<Collider*>& out) {
        Collector collector(out);
        tree.collideTVNoStackAlloc(tree.m_root, volume, stack, collector);
    }
};

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
    // Colliders still in the world (only if the world is torn down oddly) must not point at a dead system.
    struct All : btDbvt::ICollide {
        std::vector<Collider*> found;
        void Process(const btDbvtNode* leaf) override { found.push_back(ColliderOf(leaf)); }
    } all;
    if (impl_->tree.m_root)
        btDbvt::enumLeaves(impl_->tree.m_root, all);
    for (Collider* collider : all.found)
        Remove(*collider);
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
    if (c.leaf_)
        return;
    c.physics_ = this;
    c.entrySeq_ = impl_->nextSeq++;
    c.dirty_ = false;
    c.shape_ = c.ComputeShape();
    btDbvtVolume volume = VolumeOf(c.shape_);
    volume.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
    c.leaf_ = impl_->tree.insert(volume, &c);
    if (c.isTrigger_)
        impl_->AddTrigger(c);
    c.transform().AddListener(&c);
    ++impl_->count;
}

void Physics::Remove(Collider& c) {
    if (!c.leaf_) {
        c.physics_ = nullptr;
        return;
    }
    c.transform().RemoveListener(&c);
    if (c.dirty_) {
        std::erase(impl_->dirty, &c);
        c.dirty_ = false;
    }
    impl_->RemoveTrigger(c);
    impl_->tree.remove(c.leaf_);
    c.leaf_ = nullptr;
    c.physics_ = nullptr;
    --impl_->count;
}

void Physics::MarkDirty(Collider& c) {
    c.dirty_ = true;
    impl_->dirty.push_back(&c);
}

void Physics::TriggerChanged(Collider& c) {
    if (c.isTrigger_)
        impl_->AddTrigger(c);
    else
        impl_->RemoveTrigger(c);
}

void Physics::SyncTransforms() {
    // Moving one collider never marks another, so the list does not grow while it is walked.
    for (Collider* c : impl_->dirty) {
        c->dirty_ = false;
        c->shape_ = c->ComputeShape();
        UpdateBody(*c);
    }
    impl_->dirty.clear();
    if (impl_->reshaped) {
        impl_->reshaped = false;
        impl_->tree.optimizeIncremental(1);
    }
}

void Physics::UpdateBody(Collider& c) {
    btDbvtVolume volume = VolumeOf(c.shape_);
    if (impl_->tree.update(c.leaf_, volume, kLeafMargin))
        impl_->reshaped = true;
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
    btVector3 worldMin(0, 0, 0), worldMax(0, 0, 0);
    if (impl_->tree.m_root) {
        worldMin = impl_->tree.m_root->volume.Mins();
        worldMax = impl_->tree.m_root->volume.Maxs();
    }
    double reach = 0.0;
    for (int i = 0; i < 3; ++i) {
        double far = std::max(std::abs(worldMin[i] - o[i]), std::abs(worldMax[i] - o[i]));
        reach += far * far;
    }
    double length = std::min(maxT, std::sqrt(reach) + inflate + 1.0);

    std::vector<Collider*>& candidates = impl_->scratch;
    candidates.clear();
    btVector3 from = ToBt(o), dir = ToBt(d);
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        signs[i] = inverse[i] < 0 ? 1u : 0u;
    }
    auto grow = static_cast<btScalar>(inflate + PadFor(o, o + d * length));
    Collector collector(candidates);
    impl_->tree.rayTestInternal(impl_->tree.m_root, from, ToBt(o + d * length), inverse, signs,
                                static_cast<btScalar>(length), btVector3(-grow, -grow, -grow),
                                btVector3(grow, grow, grow), impl_->rayStack, collector);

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
    impl_->CollectAround(btDbvtVolume::FromMM(ToBt(lo - grow), ToBt(hi + grow)), found);
    std::erase_if(found, [&](Collider* col) {
        return !mask.Contains(col->sceneObject().layer) || !geom::OverlapsSphere(col->shape_, c, r);
    });
    std::sort(found.begin(), found.end(), [](Collider* a, Collider* b) { return a->entrySeq_ < b->entrySeq_; });
}

bool Physics::CheckSphere(Vector3 center, float radius, LayerMask mask) {
    OverlapSphere(center, radius, mask, impl_->around);
    return !impl_->around.empty();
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
    Impl& m = *impl_;
    // Without triggers there are no contacts, and moved colliders wait for the next query.
    if (m.triggers.empty() && m.touching.empty())
        return;
    SyncTransforms();

    std::vector<Impl::Contact>& now = m.now;
    now.clear();
    for (Collider* trigger : m.triggers) {
        m.around.clear();
        m.CollectAround(trigger->leaf_->volume, m.around);
        for (Collider* other : m.around) {
            Collider* a = trigger;
            Collider* b = other;
            // Two triggers find each other twice; the one that entered first keeps the pair.
            if (b->isTrigger_ && b->entrySeq_ < a->entrySeq_)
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
    }
    // Entry order makes the order of the calls independent of the tree's shape.
    std::sort(now.begin(), now.end(),
              [](const Impl::Contact& x, const Impl::Contact& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });

    m.previous.swap(m.touching);
    m.touching.clear();
    for (const Impl::Contact& c : now)
        m.touching.emplace_back(c.lo, c.hi);

    // Handlers may move, add or remove colliders, so the contacts are a copy they cannot disturb.
    for (size_t i = 0; i < now.size(); ++i) {
        const Impl::Contact c = now[i];
        if (std::binary_search(m.previous.begin(), m.previous.end(), std::make_pair(c.lo, c.hi)))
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
