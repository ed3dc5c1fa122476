/*
 * Keeps one pool per template object and moves its instances between an inactive and an active
 * list as they are spawned and returned. The static calls check their arguments, find or create
 * the single manager through `instance`, and pass on to the underscore methods that do the work.
 * `members_` maps each instance to its pool, its list and its node index, so a return needs no
 * search; whatever moves an instance must update the list and that entry together. Pools are found
 * by template address and are only ever appended, so a pool's index stays valid while references
 * into `poolList` may not.
 */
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

} // namespace

// Links the ref in at the tail and returns its slot, which stays the same until Erase even if
// `nodes_` grows. Slots freed by Erase are used first, so slot order is not list order: after slot
// 1 of 0, 1, 2 is erased, the next PushBack returns 1 and the list runs 0, 2, 1.
uint32_t PoolList::PushBack(Ref<SceneObject> ref) {
    uint32_t at;
    if (!free_.empty()) {
        at = free_.back();
        free_.pop_back();
    } else {
        at = static_cast<uint32_t>(nodes_.size());
        nodes_.emplace_back();
    }
    // Taken only after emplace_back, which can move the nodes and would leave an earlier reference
    // dangling.
    Node& n = nodes_[at];
    n.ref = std::move(ref);
    n.prev = tail_;
    n.next = kNone;
    if (tail_ != kNone)
        nodes_[tail_].next = at;
    else
        head_ = at;
    tail_ = at;
    ++count_;
    return at;
}

// Grows at least twofold, because Join calls this for each new instance and an exact reserve could
// reallocate every time: with capacity 4 and a count of 5 it asks for 8.
void PoolList::Reserve(size_t count) {
    if (nodes_.capacity() < count)
        nodes_.reserve(std::max(count, nodes_.capacity() * 2));
    // Erase pushes onto `free_`, so that vector needs the same room as the nodes.
    if (free_.capacity() < count)
        free_.reserve(std::max(count, free_.capacity() * 2));
}

// `at` must be a slot that is currently linked; erasing it twice would list it as free twice and
// hand it to two instances.
void PoolList::Erase(uint32_t at) {
    Node& n = nodes_[at];
    if (n.prev != kNone)
        nodes_[n.prev].next = n.next;
    else
        head_ = n.next;
    if (n.next != kNone)
        nodes_[n.next].prev = n.prev;
    else
        tail_ = n.prev;
    n.ref = {};
    n.prev = n.next = kNone;
    free_.push_back(at);
    --count_;
}

int ObjectPoolManager::FindPool(const SceneObject* prefab) const {
    for (size_t i = 0; i < poolList.size(); ++i) {
        if (poolList[i].prefab.Get() == prefab)
            return static_cast<int>(i);
    }
    return -1;
}

// Adds an instance that is in neither list and records where it sits. The assignment to `members_`
// replaces any older entry for the same address.
void ObjectPoolManager::Join(int pool, SceneObject* obj, bool active) {
    Pool& p = poolList[static_cast<size_t>(pool)];
    Ref<SceneObject> ref(obj);
    const uint32_t node = (active ? p.activeList : p.inactiveList).PushBack(ref);
    members_[obj] = Member{std::move(ref), pool, active, node};
    // Either list may come to hold every instance: room for all of them is taken now, while the pool grows,
    // so moving instances between the lists never allocates.
    const size_t all = p.activeList.size() + p.inactiveList.size();
    p.activeList.Reserve(all);
    p.inactiveList.Reserve(all);
}

ObjectPoolManager::Member* ObjectPoolManager::MemberOf(SceneObject* obj) {
    auto it = members_.find(obj);
    // An entry whose object is gone belongs to an earlier object at the same address.
    if (it == members_.end() || it->second.ref.Get() != obj)
        return nullptr;
    return &it->second;
}

void ObjectPoolManager::Awake() {
    // The first manager to wake keeps the role; a later one leaves `instance` alone.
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

// Dereferences `instance` even if Init could not create a manager, so callers check
// World::Current() first.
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

// `count` is a total over both lists: with one active and one inactive instance, a request for 2
// creates nothing and a request for 3 creates one.
int ObjectPoolManager::_New(SceneObject* obj, int count) {
    int index = FindPool(obj);
    if (index < 0) {
        poolList.push_back(Pool{Ref<SceneObject>(obj), {}, {}, 1000});
        index = static_cast<int>(poolList.size()) - 1;
    }
    // A request above the cap is not cut down to it: asking for 1001 with the cap of 1000 creates
    // no instances but still returns the pool's index.
    if (count > poolList[index].cap)
        return index;
    while (static_cast<int>(poolList[index].inactiveList.size() + poolList[index].activeList.size()) < count) {
        SceneObject* instanceObj = Instantiate(*obj, obj->transform().position(), obj->transform().rotation());
        instanceObj->SetActive(false);
        instanceObj->transform().SetParent(&transform());
        // Instantiate may create further pools (nested templates); index again.
        Join(index, instanceObj, false);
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
    int index = FindPool(obj);
    // The first spawn of a template fills its pool with two instances, one to hand out below and
    // one to spare.
    if (index < 0)
        index = _New(obj, 2);
    // Bound after _New, whose push_back may move the pools, and not used again once Instantiate
    // has run, for the same reason.
    PoolList& inactive = poolList[index].inactiveList;
    // Kept instances destroyed from outside (a scene object deleted by hand) are skipped.
    while (!inactive.empty() && !inactive.front())
        inactive.Erase(inactive.head());
    SceneObject* spawned = nullptr;
    if (inactive.empty()) {
        spawned = Instantiate(*obj, pos, rot);
        // A copy of an inactive template starts inactive; a spawn always hands out an active instance.
        spawned->SetActive(true);
    } else {
        spawned = inactive.front().Get();
        inactive.Erase(inactive.head());
        spawned->transform().SetParent(nullptr);
        spawned->transform().SetPositionAndRotation(pos, rot);
        spawned->SetActive(true);
    }
    Join(index, spawned, true);
    // Zero and the default of -1 both mean the instance stays out until someone returns it.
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

// Objects that no pool knows are destroyed, and a second return of an inactive instance does
// nothing, so it cannot enter the inactive list twice.
void ObjectPoolManager::_Unspawn(SceneObject* obj) {
    Member* m = MemberOf(obj);
    if (m && !m->active)
        return;
    if (!m) {
        world().Destroy(obj);
        return;
    }
    obj->SetActive(false);
    obj->transform().SetParent(&transform());
    // A handler of the deactivation may have returned it already.
    m = MemberOf(obj);
    if (!m || !m->active)
        return;
    Pool& pool = poolList[static_cast<size_t>(m->pool)];
    pool.activeList.Erase(m->node);
    m->active = false;
    // Node indexes belong to one list, so the stored one must be replaced here or a later Erase
    // would unlink some other instance.
    m->node = pool.inactiveList.PushBack(m->ref);
}

void ObjectPoolManager::Unspawn(SceneObject* obj, float delay) {
    if (!obj || !World::Current())
        return;
    // Unlike the immediate return, this creates a manager if there is none, since the routine has
    // to run on one.
    ObjectPoolManager& m = Instance();
    m.StartRoutine(m.UnspawnRoutine(Ref<SceneObject>(obj), delay));
}

// The Ref is held by value across the wait, so an object destroyed in the meantime reads as null
// and is left alone.
Routine ObjectPoolManager::UnspawnRoutine(Ref<SceneObject> obj, float delay) {
    co_await WaitSeconds(delay);
    if (SceneObject* o = obj.Get())
        _Unspawn(o);
}

} // namespace vh
