/*
 * Eases an object towards a target rotation. A looping routine draws a new target and speed every
 * three to five seconds, and Update slerps the local rotation towards whatever was drawn last.
 */
#include "presentation/RandomRotate.h"

#include "platform/Transform.h"
#include "platform/World.h"

namespace vh {

void RandomRotate::Start() {
    targetRot = transform().localRotation();
    StartRoutine(RotateRoutine());
}

Routine RandomRotate::RotateRoutine() {
    Random& random = world().random;
    co_await WaitSeconds(random.Range(1.0f, 5.0f));
    while (true) {
        rotateSpeed = static_cast<float>(random.Range(3, 6));
        float angle = random.Range(min, max);
        // The other two axes are zero, so the drawn target replaces the object's initial tilt
        // rather than adding to it.
        Vector3 euler{rotateAxis == _Axis::X ? angle : 0.0f, rotateAxis == _Axis::Y ? angle : 0.0f,
                      rotateAxis == _Axis::Z ? angle : 0.0f};
        targetRot = Quaternion::Euler(euler);
        co_await WaitSeconds(random.Range(3.0f, 5.0f));
    }
}

void RandomRotate::Update() {
    Transform& t = transform();
    t.SetLocalRotation(Quaternion::Slerp(t.localRotation(), targetRot, world().time.deltaTime * rotateSpeed));
}

} // namespace vh
