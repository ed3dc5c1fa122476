// Content fields of the colliders. Loading fills them before the collider enters the world (objects are
// built dormant), so no setter has to run.
#include "platform/assets/ContentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"

namespace vh {

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger_);
    t.Field("center", &Collider::center_);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::radius_);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>();
    t.Field("size", &BoxCollider::size_);
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &CapsuleCollider::radius_);
    t.Field("height", &CapsuleCollider::height_);
    t.Field("direction", &CapsuleCollider::direction_);
}

} // namespace vh
