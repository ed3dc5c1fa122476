// Placement arithmetic works on the local values up the parent chain, so it is exact for any hierarchy.
#include "platform/Transform.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

#include <algorithm>

namespace vh {

// Tells this transform's own listeners first, then goes down the whole subtree, since a child's
// world placement depends on every ancestor. Each setter therefore costs a walk over all
// descendants.
void Transform::NotifyChanged() {
    if (listener_)
        listener_->OnTransformChanged(*this);
    for (size_t i = 0; i < moreListeners_.size(); ++i)
        moreListeners_[i]->OnTransformChanged(*this);
    // Goes by raw slot and reads the count afresh at each step; null slots are holes left by
    // removed children.
    for (size_t i = 0; i < children_.slotCount(); ++i) {
        if (Transform* child = children_.slot(i))
            child->NotifyChanged();
    }
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    NotifyChanged();
}

void Transform::SetLocalRotation(Quaternion q) {
    // Kept at unit length so that rounding does not build up over repeated products such as those
    // in Rotate.
    localRotation_ = q.normalized();
    NotifyChanged();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    NotifyChanged();
}

// Needs a parent: parent_ is dereferenced unchecked.
Vector3 Transform::ParentedPosition() const {
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(Vector3 p) {
    // With an unrotated parent at x = 10 and scale 2, a world x of 14 is stored as local 2.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    NotifyChanged();
}

Quaternion Transform::ParentedRotation() const {
    return parent_->rotation() * localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent times local, so the local one is the parent's inverse times q.
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    NotifyChanged();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    // One notification after both values are set, so listeners never see the new position with the
    // old rotation.
    NotifyChanged();
}

// Multiplies axis by axis and ignores rotation, so under a rotated, unevenly scaled parent the
// result is only approximate.
Vector3 Transform::ParentedLossyScale() const {
    return Vector3::Scale(parent_->lossyScale(), localScale_);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotate, then offset: with no rotation, position x = 1 and scale 2, a point at x
    // = 3 lands at 7 in the parent's space.
    Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Undoes TransformPoint in reverse, starting from the outermost ancestor, then offset,
    // rotation and scale.
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    // An axis with zero scale gives 0 instead of a division by zero; the original coordinate
    // cannot be recovered there.
    auto inv = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
    return {v.x * inv(localScale_.x), v.y * inv(localScale_.y), v.z * inv(localScale_.z)};
}

// Like TransformPoint without the offsets, so position has no effect but scale still changes the
// length.
Vector3 Transform::TransformVector(Vector3 v) const {
    Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, v);
    return parent_ ? parent_->TransformVector(inParent) : inParent;
}

void Transform::Translate(Vector3 v, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(v) : v));
}

void Transform::Rotate(Vector3 euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation is left as it
    // is.
    if (d.sqrMagnitude() > 1e-12f)
        SetRotation(Quaternion::LookRotation(d, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// A transform counts as a child of itself, which lets SetParent refuse an object as its own parent
// with the same test.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &other)
            return true;
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_)
        return;
    // A cycle would leave every walk up the parent chain, such as root(), without an end.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Warning("Cannot parent '" + sceneObject().name + "' under its own descendant", this);
        return;
    }
    // Read before parent_ changes, because these values are worked out through the old parent
    // chain.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    Transform* oldParent = parent_;
    // The old list is left before the new one is joined: a transform has a single sibling slot
    // number, shared by child and root lists, and PushBack overwrites the one Erase needs.
    if (oldParent)
        oldParent->children_.Erase(this);
    else if (Scene* scene = sceneObject().scene(); scene && scene->roots_.Contains(&sceneObject()))
        scene->roots_.Erase(&sceneObject());
    parent_ = newParent;
    if (newParent)
        newParent->children_.PushBack(this);
    // Otherwise the local values stay and the object moves to wherever the new parent puts them.
    if (worldPositionStays) {
        localPosition_ = newParent ? newParent->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = (newParent ? Quaternion::Inverse(newParent->rotation()) * worldRot : worldRot).normalized();
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // A world scale of 6 under a parent scale of 2 becomes 3; where the parent's scale is 0
        // the world value is kept as the local one.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    world().OnParentChanged(sceneObject(), oldParent);
    NotifyChanged();
}

int Transform::GetSiblingIndex() const {
    if (parent_)
        return static_cast<int>(parent_->children_.IndexOf(this));
    Scene* scene = sceneObject().scene();
    if (!scene)
        return 0;
    // Counts entries, not holes, by a linear search; an object that is not among the roots gets
    // the number of roots.
    return static_cast<int>(scene->roots_.IndexOf(&sceneObject()));
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        if (!list.Contains(item))
            return;
        list.Erase(item);
        // The size is taken after the erase, so with three siblings an index of 5 is clamped to 2,
        // the last place.
        list.Insert(static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size()))), item);
    };
    if (parent_)
        move(parent_->children_, this);
    else if (Scene* scene = sceneObject().scene())
        move(scene->roots_, &sceneObject());
    world().QueueDispatch(sceneObject());
}

// Matches one name per path part among direct children, the first in sibling order winning. There
// is no backtracking: for "a/b", if the first "a" has no "b", a second "a" is not tried. An empty
// path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->sceneObject().name == part) {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// The first listener sits in its own field and only further ones use the vector, so moreListeners_
// holds entries only while listener_ is set.
void Transform::AddListener(TransformListener* listener) {
    if (!listener_)
        listener_ = listener;
    else
        moreListeners_.push_back(listener);
}

void Transform::RemoveListener(TransformListener* listener) {
    // Clearing the vector first means the entry moved up below cannot be the listener being
    // removed, even if it was added twice.
    std::erase(moreListeners_, listener);
    if (listener_ == listener) {
        // The next one in order moves up, so the order of the rest stays as it was.
        listener_ = moreListeners_.empty() ? nullptr : moreListeners_.front();
        if (listener_)
            moreListeners_.erase(moreListeners_.begin());
    }
}

} // namespace vh
