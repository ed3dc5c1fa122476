// Recycles creeps, shots and effects: returning an instance deactivates and keeps it for the next spawn of
// the same template, so a level with warm pools allocates nothing per spawn.
#pragma once

#include "platform/Component.h"
#include "platform/Quaternion.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vh {

// One of a pool's two lists of instances, in the order they joined it. Instances join at the back and leave
// from anywhere in constant time: the manager remembers where each one sits.
class PoolList {
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Node {
        Ref<SceneObject> ref;
        uint32_t prev = kNone;
        uint32_t next = kNone;
    };

public:
    class Iterator {
    public:
        Iterator(const std::vector<Node>* nodes, uint32_t at) : nodes_(nodes), at_(at) {}
        const Ref<SceneObject>& operator*() const { return (*nodes_)[at_].ref; }
        const Ref<SceneObject>* operator->() const { return &(*nodes_)[at_].ref; }
        Iterator& operator++() {
            at_ = (*nodes_)[at_].next;
            return *this;
        }
        bool operator==(const Iterator& o) const { return at_ == o.at_; }

    private:
        const std::vector<Node>* nodes_;
        uint32_t at_;
    };

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Ref<SceneObject>& front() const { return nodes_[head_].ref; }
    const Ref<SceneObject>& back() const { return nodes_[tail_].ref; }
    Iterator begin() const { return {&nodes_, head_}; }
    Iterator end() const { return {&nodes_, kNone}; }

private:
    friend class ObjectPoolManager;

    uint32_t PushBack(Ref<SceneObject> ref);
    void Reserve(size_t count);
    void Erase(uint32_t node);
    uint32_t head() const { return head_; }

    std::vector<Node> nodes_;
    std::vector<uint32_t> free_;
    uint32_t head_ = kNone;
    uint32_t tail_ = kNone;
    size_t count_ = 0;
};

struct Pool {
    Ref<SceneObject> prefab;
    PoolList inactiveList;
    PoolList activeList;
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
    // Where a pooled instance sits: its pool, which list, and its place in that list.
    struct Member {
        Ref<SceneObject> ref;
        int pool = -1;
        bool active = false;
        uint32_t node = 0;
    };

    static ObjectPoolManager& Instance();
    int FindPool(const SceneObject* prefab) const;
    void Join(int pool, SceneObject* obj, bool active);
    Member* MemberOf(SceneObject* obj);
    int _New(SceneObject* obj, int count);
    SceneObject* _Spawn(SceneObject* obj, Vector3 pos, Quaternion rot, float activeDuration);
    void _Unspawn(SceneObject* obj);
    Routine UnspawnRoutine(Ref<SceneObject> obj, float delay);

    std::unordered_map<const SceneObject*, Member> members_;
};

} // namespace vh
