#include "core/ObjectPoolManager.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"

#include <algorithm>

namespace vh {

namespace {

bool IsLive(ObjectPoolManager* m) {
    return m != nullptr;
}

auto FindIn(std::vector<Ref<SceneObject>>& list, SceneObject* obj) {
    return std::find_if(list.begin(), list.end(), [obj](const Ref<SceneObject>& r) { return r.Get() == obj; });
}

} // namespace

void ObjectPoolManager::Awake() {
    if (!IsLive(instance))
        instance = this;
}

void ObjectPoolManager::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void ObjectPoolManager::Init() {
    // A manager destroyed with an earlier scene has cleared `instance` in OnDestroy.
    if (IsLive(instance))
        return;
    World* world = World::Current();
    if (!world)
        return;
    SceneObject* holder = world->CreateObject("ObjectPoolManager");
    instance = holder->AddComponent<ObjectPoolManager>();
}

ObjectPoolManager& ObjectPoolManager::Instance() {
    if (!IsLive(instance))
        Init();
    return *instance;
}

Transform* ObjectPoolManager::GetOPMTransform() {
    return IsLive(instance) ? &instance->transform() : nullptr;
}

int ObjectPoolManager::New(SceneObject* obj, int count) {
    if (!obj || !World::Current())
        return -1;
    return Instance()._New(obj, count);
}

int ObjectPoolManager::_New(SceneObject* obj, int count) {
    int index = -1;
    for (size_t i = 0; i < poolList.size(); ++i) {
        if (poolList[i].prefab.Get() == obj) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        poolList.push_back(Pool{Ref<SceneObject>(obj), {}, {}, 1000});
        index = static_cast<int>(poolList.size()) - 1;
    }
    if (count > poolList[index].cap)
        return index;
    while (static_cast<int>(poolList[index].inactiveList.size() + poolList[index].activeList.size()) < count) {
        SceneObject* instanceObj = Instantiate(*obj, obj->transform().position(), obj->transform().rotation());
        instanceObj->SetActive(false);
        instanceObj->transform().SetParent(&transform());
        // Instantiate may create further pools (nested templates); index again.
        poolList[index].inactiveList.push_back(Ref<SceneObject>(instanceObj));
    }
    return index;
}

SceneObject* ObjectPoolManager::Spawn(SceneObject* obj, Vector3 pos, Quaternion rot, float activeDuration) {
    if (!obj) {
        Log::Info("NullReferenceException: obj unspecified");
        return nullptr;
    }
    if (!World::Current())
        return nullptr;
    return Instance()._Spawn(obj, pos, rot, activeDuration);
}

SceneObject* ObjectPoolManager::Spawn(SceneObject* obj, float activeDuration) {
    return Spawn(obj, Vector3::zero(), Quaternion::identity(), activeDuration);
}

Transform* ObjectPoolManager::Spawn(Transform* obj, Vector3 pos, Quaternion rot, float activeDuration) {
    SceneObject* spawned = Spawn(obj ? &obj->sceneObject() : nullptr, pos, rot, activeDuration);
    return spawned ? &spawned->transform() : nullptr;
}

SceneObject* ObjectPoolManager::_Spawn(SceneObject* obj, Vector3 pos, Quaternion rot, float activeDuration) {
    int index = -1;
    for (size_t i = 0; i < poolList.size(); ++i) {
        if (poolList[i].prefab.Get() == obj) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0)
        index = _New(obj, 2);
    Pool& pool = poolList[index];
    // Kept instances destroyed from outside (a scene object deleted by hand) are skipped.
    std::erase_if(pool.inactiveList, [](const Ref<SceneObject>& r) { return !r; });
    SceneObject* spawned = nullptr;
    if (pool.inactiveList.empty()) {
        spawned = Instantiate(*obj, pos, rot);
        // A copy of an inactive template starts inactive; a spawn always hands out an active instance.
        spawned->SetActive(true);
    } else {
        spawned = pool.inactiveList.front().Get();
        pool.inactiveList.erase(pool.inactiveList.begin());
        spawned->transform().SetParent(nullptr);
        spawned->transform().SetPositionAndRotation(pos, rot);
        spawned->SetActive(true);
    }
    poolList[index].activeList.push_back(Ref<SceneObject>(spawned));
    if (activeDuration > 0.0f)
        StartRoutine(UnspawnRoutine(Ref<SceneObject>(spawned), activeDuration));
    return spawned;
}

void ObjectPoolManager::Unspawn(SceneObject* obj) {
    if (!obj)
        return;
    if (IsLive(instance)) {
        instance->_Unspawn(obj);
        return;
    }
    // Nothing hands out objects without a manager: the object was never pooled.
    obj->world().Destroy(obj);
}

void ObjectPoolManager::_Unspawn(SceneObject* obj) {
    for (Pool& pool : poolList) {
        auto it = FindIn(pool.activeList, obj);
        if (it == pool.activeList.end())
            continue;
        obj->SetActive(false);
        obj->transform().SetParent(&transform());
        pool.activeList.erase(it);
        pool.inactiveList.push_back(Ref<SceneObject>(obj));
        return;
    }
    for (Pool& pool : poolList) {
        if (FindIn(pool.inactiveList, obj) != pool.inactiveList.end())
            return;
    }
    world().Destroy(obj);
}

void ObjectPoolManager::Unspawn(SceneObject* obj, float delay) {
    if (!obj || !World::Current())
        return;
    ObjectPoolManager& m = Instance();
    m.StartRoutine(m.UnspawnRoutine(Ref<SceneObject>(obj), delay));
}

Routine ObjectPoolManager::UnspawnRoutine(Ref<SceneObject> obj, float delay) {
    co_await WaitSeconds(delay);
    if (SceneObject* o = obj.Get())
        _Unspawn(o);
}

} // namespace vh
