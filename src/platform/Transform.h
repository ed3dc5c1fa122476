// Position, rotation and scale of a scene object relative to its parent, and the object's place among its
// siblings. Every object has exactly one, as its first component.
#pragma once

#include "platform/Component.h"
#include "platform/Quaternion.h"
#include "platform/SiblingList.h"
#include "platform/Vector3.h"

#include <string_view>
#include <vector>

namespace vh {

enum class Space { World, Self };

class Transform;
// A child's marks in its parent's list are its object's (Scene.h).
uint8_t SiblingMarks(const Transform* t);

// Told when the world placement of a transform (or of one of its ancestors) changes, e.g. by colliders.
class TransformListener {
public:
    virtual ~TransformListener() = default;
    virtual void OnTransformChanged(Transform& transform) = 0;
};

class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    // A root's world placement is its local one; only children pay for the walk up the chain.
    Vector3 position() const { return parent_ ? ParentedPosition() : localPosition_; }
    void SetPosition(Vector3 p);
    // SetPosition for a walker stepped many times a frame: a root without children and with at most one
    // listener (its collider) tells that listener directly instead of walking the general change notice.
    void MoveTo(Vector3 p) {
        if (parent_ || !children_.empty() || !moreListeners_.empty()) {
            SetPosition(p);
            return;
        }
        localPosition_ = p;
        if (listener_)
            listener_->OnTransformChanged(*this);
    }
    Quaternion rotation() const { return parent_ ? ParentedRotation() : localRotation_; }
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    // Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    Vector3 lossyScale() const { return parent_ ? ParentedLossyScale() : localScale_; }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const;

    void Translate(Vector3 v, Space space = Space::Self);
    void Rotate(Vector3 euler, Space space = Space::Self);
    void Rotate(Vector3 axis, float angle, Space space = Space::Self);
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world placement; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    bool IsChildOf(const Transform& other) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const SiblingList<Transform>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
    // A child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;

    void AddListener(TransformListener* listener);
    void RemoveListener(TransformListener* listener);

private:
    friend class SceneObject;
    friend class World;
    friend uint32_t& SiblingSlot(Transform* t) { return t->siblingSlot_; }

    void NotifyChanged();
    Vector3 ParentedPosition() const;
    Quaternion ParentedRotation() const;
    Vector3 ParentedLossyScale() const;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    SiblingList<Transform> children_;
    // Where this transform sits in its parent's children, or in its scene's roots when it has no parent.
    uint32_t siblingSlot_ = SiblingList<Transform>::kNoSlot;
    // The first listener sits in the transform itself (nearly every listened transform has one, its
    // collider); any further ones follow it in the order they were added.
    TransformListener* listener_ = nullptr;
    std::vector<TransformListener*> moreListeners_;
};

} // namespace vh
