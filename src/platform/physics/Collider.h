// Base of the collision volumes. A collider is in the collision world exactly while it is enabled on an active
// object; it follows its object's transform (position, rotation and scale) from then on.
#pragma once

#include "platform/Component.h"
#include "platform/Transform.h"
#include "platform/Vector3.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/Geometry.h"

#include <cstdint>

struct btDbvtNode;

namespace vh {

template <typename T> class TypeBuilder;

class Physics;

class Collider : public Component, private TransformListener {
public:
    // Authored fields for content files (they reach the private members the setters guard).
    static void Describe(TypeBuilder<Collider>& t);
    ~Collider() override;

    // Triggers report contacts (OnTriggerEnter) and are found by every query like solid colliders.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Offset of the volume from the object's origin, in the object's local space.
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);

    // World-space box around the volume at the object's current placement.
    Bounds bounds() const;
    // The point of the volume nearest to `position`; `position` itself when it lies inside.
    Vector3 ClosestPoint(Vector3 position) const;
    // Exact test at the current placement: touching at exactly `radius` counts.
    bool OverlapsSphere(Vector3 sphereCenter, float radius) const;
    // Whether the collider is in the collision world (enabled on an active object).
    bool isInWorld() const { return leaf_ != nullptr; }

    // The volume in world space, scale applied.
    geom::Shape worldShape() const;

    // Loaded colliders are in the world before the scene's first Awake.
    void PreAwake() final;
    void OnEnable() final;
    void OnDisable() final;

protected:
    Collider() = default;
    // A ball (a SphereCollider): centred on a root object, it is brought up to date from the object's
    // position alone.
    explicit Collider(bool ball) : ball_(ball) {}
    virtual geom::Shape ComputeShape() const = 0;
    // Brings a kept volume up to date. A ball writes only the fields a ball uses instead of a whole new volume.
    virtual void RefreshShape(geom::Shape& shape) const { shape = ComputeShape(); }
    // Subclasses call this when a dimension changes, so the world sees it before the next query.
    void MarkShapeChanged();
    // Helpers for ComputeShape: the world point of the local centre and the absolute lossy scale.
    Vector3 WorldCenter() const;
    Vector3 AbsScale() const;

private:
    friend class Physics;

    void OnTransformChanged(Transform& transform) override;
    void OnTransformMoved(Transform& transform) override;
    // A ball on a root object, with no offset and a scale and rotation that are numbers, is its position and
    // its radius: false when it needs the general path.
    bool PlainBall(const Transform& t, Vector3& position, double& radius) const;
    // Whether a ball at `position` with `radius` still fits the grid box it was fitted to.
    bool InBallRange(Vector3 position, double radius) const {
        return radius <= ballReach_ && position.x >= ballLow_.x && position.y >= ballLow_.y &&
               position.z >= ballLow_.z && position.x <= ballHigh_.x && position.y <= ballHigh_.y &&
               position.z <= ballHigh_.z;
    }

    Vector3 center_;
    bool isTrigger_ = false;
    Physics* physics_ = nullptr;
    // Its leaf in the collision world's box tree while it is in the world.
    btDbvtNode* leaf_ = nullptr;
    // Its place in the collision world's list of triggers, or -1.
    int triggerSlot_ = -1;
    // Its place in the list of moved colliders while it waits there, or -1.
    int dirtySlot_ = -1;
    // Its cell in the sphere queries' grid (or the list of wide colliders) and its place there.
    int gridCell_ = -1;
    int gridSlot_ = -1;
    // Its place in the list of colliders whose tree leaf lags their grid box, or -1.
    int treeSlot_ = -1;
    // Set when the collider enters the world; queries list colliders in this order.
    uint64_t entrySeq_ = 0;
    bool ball_ = false;
    // A ball's transform, kept so the step's sync reads it without going through the object.
    const Transform* ballTransform_ = nullptr;
    // The centres (and the largest radius) for which a ball's padded box still fits in its grid box: a moved
    // ball inside them needs nothing but its new centre.
    Vector3 ballLow_, ballHigh_;
    double ballReach_ = -1.0;
    // Set while the ball's last refresh found it plain (see PlainBall) and its radius in shape_ current: a move
    // of its position alone then changes nothing but the centre.
    bool ballPlain_ = false;
    geom::Shape shape_;
};

} // namespace vh
