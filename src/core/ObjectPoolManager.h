// Recycles creeps, shots and effects: returning an instance deactivates and keeps it for the next spawn of
// the same template, so a level with warm pools allocates nothing per spawn.
#pragma once

#include "platform/Component.h"
#include "platform/Quaternion.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

#include <vector>

namespace vh {

struct Pool {
    Ref<SceneObject> prefab;
    std::vector<Ref<SceneObject>> inactiveList;
    std::vector<Ref<SceneObject>> activeList;
    int cap = 1000;
};

class ObjectPoolManager : public Component {
public:
    std::vector<Pool> poolList;
    static inline ObjectPoolManager* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    static void Init();
    // Ensures a pool for `obj` holding at least `count` instances in all; returns the pool's index.
    static int New(SceneObject* obj, int count);
    static SceneObject* Spawn(SceneObject* obj, Vector3 pos, Quaternion rot, float activeDuration = -1.0f);
    static SceneObject* Spawn(SceneObject* obj, float activeDuration = -1.0f);
    static Transform* Spawn(Transform* obj, Vector3 pos, Quaternion rot, float activeDuration = -1.0f);
    static void Unspawn(SceneObject* obj);
    static void Unspawn(Transform* obj) { Unspawn(obj ? &obj->sceneObject() : nullptr); }
    static void Unspawn(SceneObject* obj, float delay);
    static Transform* GetOPMTransform();

private:
    static ObjectPoolManager& Instance();
    int _New(SceneObject* obj, int count);
    SceneObject* _Spawn(SceneObject* obj, Vector3 pos, Quaternion rot, float activeDuration);
    void _Unspawn(SceneObject* obj);
    Routine UnspawnRoutine(Ref<SceneObject> obj, float delay);
};

} // namespace vh
