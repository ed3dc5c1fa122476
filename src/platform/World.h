// One running game: its clocks, random generator, input, routines, scenes and the objects in them, and the
// frame loop that drives them all. Tests build a fresh world each; the game has one.
#pragma once

#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Ref.h"
#include "platform/RoutineScheduler.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vh {

class World;

// An engine service that takes part in the frame (collision world, renderer, scene loading, UI events).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Before step 1, while input can still be queued for this frame (a replay feeding its events).
    virtual void OnBeforeInput(World&) {}
    // Step 1, after the input state is updated.
    virtual void OnFrameInput(World&) {}
    // Inside each fixed step, after every FixedUpdate and before any OnAfterFixedUpdate: passes that step a
    // whole crowd in one loop (the walking creeps' movement).
    virtual void OnFixedMove(World&) {}
    // Inside each fixed step, after FixedUpdate and the movement passes (trigger contacts).
    virtual void OnAfterFixedUpdate(World&) {}
    // Step 7, before end-of-frame routines.
    virtual void OnDraw(World&) {}
    // After deferred destroys, the last thing in a frame (pending scene loads).
    virtual void OnEndOfFrame(World&) {}
};

// Whether a new object is woken now or left dormant until World::Wake (loaders build whole trees first).
enum class Creation { Wake, Dormant };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time time;
    Random random;
    Input input;
    // Set while frames are re-simulated from a replay (a restart from a wave): the window runs them without
    // drawing, as fast as it can, until this clears.
    bool catchingUp = false;
    // Set while a replay feeds the input: the window keeps the device's events out of the game.
    bool deviceInputBlocked = false;
    RoutineScheduler& routines() { return routines_; }

    // Scenes, in load order; the DontDestroyOnLoad scene is kept apart and comes last in scene order.
    Scene& CreateScene(std::string name);
    // A scene outside the scene list: its objects are not updated and no scene query finds them (content
    // templates, a scene being built before it replaces the current one). ListScene puts it in the list.
    Scene& CreateHiddenScene(std::string name);
    void ListScene(Scene& scene);
    Scene* activeScene() const { return activeScene_; }
    void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
    const std::vector<Scene*>& scenes() const { return sceneList_; }
    Scene& dontDestroyOnLoadScene() { return *persistent_; }
    Scene* FindScene(std::string_view name) const;
    // Destroys every object of the scene now, with the normal lifecycle. Call between frames or at the end
    // of a frame, never from inside an update dispatch.
    void UnloadScene(Scene& scene);

    // Creates an object in the active scene (or under `parent`, in the parent's scene).
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr, Creation creation = Creation::Wake);
    SceneObject* CreateObjectInScene(Scene& scene, std::string name, Creation creation = Creation::Wake);
    // Wakes a dormant tree: depth first, each component Awake then OnEnable, on every active object.
    void Wake(SceneObject& root);
    // Wakes several dormant trees as one (a scene's roots): every tree's PreAwake before any Awake.
    void Wake(const std::vector<SceneObject*>& roots);
    // Takes effect at the end of the frame whose game time reaches now + delay. Accepts an object or a
    // component (not a transform).
    void Destroy(Object* target, float delay = 0.0f);
    // Only for dormant trees that never woke (a loader backing out of a broken file).
    void DestroyDormant(SceneObject* root);
    void DontDestroyOnLoad(SceneObject* object);

    void SetActive(SceneObject& object, bool active);

    // Scene queries, in scene order.
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const;
    SceneObject* FindObject(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    // Every object in scene order (depth first, scenes in load order, then DontDestroyOnLoad).
    void ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive = true) const;
    // The first object in that order, active ones only, that passes the test; the walk stops there.
    SceneObject* FindFirstObject(const std::function<bool(SceneObject&)>& test) const;
    // The first component of type T on an active object, in scene order, that passes the test.
    template <typename T, typename Pred> T* FindFirstComponent(Pred&& test) const;
    // Whether the scene walks see this scene's objects: a listed scene or DontDestroyOnLoad (not a template's).
    bool IsListed(const Scene* scene) const;

    // True from the start of StepFrame to its end (scene loads asked for inside a frame wait for its end).
    bool isInFrame() const { return inFrame_; }
    // One frame of the loop; realDelta is the real time since the previous frame.
    void StepFrame(double realDelta);
    // One frame of `frameLength` game time at any time scale above 1 (its real share shrinks instead), and
    // an ordinary frame of `frameLength` real time otherwise. Fast forward then runs more of the same frames
    // rather than longer ones, so every wait and every step lands where it does at normal speed.
    void StepGameFrame(double frameLength);
    // The real time StepGameFrame(frameLength) counts at the current time scale.
    double GameFrameRealShare(double frameLength) const;
    // Sets the game clock back to 0 between frames (or at a frame's end), keeping what is left of every game-time wait
    // and delayed destroy: a level started here then runs on the same clock as one started in a fresh world.
    void RestartGameClock();
    void RunFrames(int frames, double frameLength = 1.0 / 60.0);
    // Runs frames until the condition holds (checked after each frame); false if maxFrames ran out.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames, double frameLength = 1.0 / 60.0);

    template <typename T, typename... Args> T& AddSystem(Args&&... args);
    template <typename T> T* GetSystem() const;

    // The components the next phase of a hook calls (when active, enabled and started), in order. Checked by
    // tests against the scene order.
    std::vector<Component*> DispatchOrder(Component::Hook hook);
    // Whether the frame's hooks run on this component now (started, enabled, on an active object that is not
    // being destroyed, in a listed scene): a pass that steps components itself asks this in place of the
    // dispatch.
    static bool RunsHooks(const Component& c) {
        const SceneObject& o = *c.object_;
        return c.started_ && c.enabled_ && o.activeInHierarchy_ && !o.destroying_ && o.scene_ && o.scene_->listed_;
    }

    void AssignInstanceId(Object& o) { o.instanceId_ = ++lastInstanceId_; }
    int ObjectCount() const { return static_cast<int>(objects_.size()); }

    // The world the game's static operations act on: the most recently created one that is still alive.
    // The game runs one world; tests and the scenario runner make theirs current by creating it.
    static World* Current() { return current_; }
    // A number no other world of this run has had: a new world may be built where an old one was, so its
    // address does not tell them apart.
    uint64_t serial() const { return serial_; }
    void MakeCurrent() { current_ = this; }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    void WakeTree(SceneObject& root);
    void PreAwakeTree(SceneObject& root);
    void AwakeComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void PropagateActive(SceneObject& object);
    void OnParentChanged(SceneObject& object, Transform* oldParent);
    void MoveToScene(SceneObject& object, Scene* scene);
    void StepFrameScaled(double realDelta, double scaled);
    void RunPendingStarts();
    // The dispatch chains (one per hook, in scene order) follow the scene in place: a tree that moved, woke or
    // changed its hooks is queued, and before the next phase only the queued trees are taken out and put back
    // where scene order has them. Structural changes that are rare (scene lists, DontDestroyOnLoad) rebuild
    // all of it.
    void QueueDispatch(SceneObject& object);
    void RebuildDispatch();
    void RelinkAll();
    void LinkTree(SceneObject& object, Component* (&cursor)[3], uint32_t (&added)[3]);
    void UnlinkTree(SceneObject& root);
    void UnlinkSubtree(SceneObject& object, uint32_t (&removed)[3]);
    void UnlinkComponent(Component& c);
    void AddToAncestors(Transform* parent, Scene* scene, const uint32_t (&counts)[3], bool add);
    Component* LinkedBefore(const SceneObject& object, int hook) const;
    Component* LastLinkedIn(const SceneObject& object, int hook) const;
    // After an object's tree counts changed: the sibling list it sits in marks it afresh.
    static void RemarkSibling(SceneObject& object);
    bool SubtreeHasHooks(const SceneObject& object) const;
    template <void (Component::*Hook)()> void Dispatch(int hook);
    void ProcessDestroys();
    void DestroyTree(SceneObject& root);
    void DestroyComponentNow(Component& c);
    void FreeObject(SceneObject& object);
    void WalkObject(SceneObject& object, const std::function<void(SceneObject&)>& fn, bool includeInactive) const;
    SceneObject* FirstInTree(SceneObject& object, const std::function<bool(SceneObject&)>& test) const;
    void MarkDispatchDirty() { dispatchDirty_ = true; }

    RoutineScheduler routines_{time};
    std::vector<std::unique_ptr<Scene>> ownedScenes_;
    std::vector<Scene*> sceneList_;
    Scene* persistent_ = nullptr;
    Scene* activeScene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> pendingStarts_;
    struct Chain {
        Component* head = nullptr;
        Component* tail = nullptr;
    };
    Chain chains_[3];
    std::vector<SceneObject*> dispatchPending_;
    bool dispatchDirty_ = true;
    bool inFrame_ = false;
    struct PendingDestroy {
        Ref<Object> target;
        double due;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    // The destroy pass's working lists.
    std::vector<PendingDestroy> dueDestroys_;
    std::vector<PendingDestroy> laterDestroys_;
    // Keyed by an address of the system's type: comparing type_info objects compares their names as strings
    // when they differ, and systems are looked up on every scan and query.
    template <typename T> static inline const char systemKey_ = 0;
    std::vector<std::pair<const void*, std::unique_ptr<WorldSystem>>> systems_;
    int lastInstanceId_ = 0;
    int nextSceneHandle_ = 1;
    static inline World* current_ = nullptr;
    static inline std::atomic<uint64_t> serials_{0};
    const uint64_t serial_ = ++serials_;
    static inline std::vector<World*> live_;
};

template <typename T> std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject(
        [&](SceneObject& o) {
            for (T* t : o.GetComponents<T>())
                out.push_back(t);
        },
        includeInactive);
    return out;
}

template <typename T> T* World::FindObjectOfType(bool includeInactive) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <typename T, typename Pred> T* World::FindFirstComponent(Pred&& test) const {
    T* found = nullptr;
    FindFirstObject([&](SceneObject& o) {
        o.ForEachComponent<T>([&](T& c) {
            if (!found && test(c))
                found = &c;
        });
        return found != nullptr;
    });
    return found;
}

template <typename T, typename... Args> T& World::AddSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    systems_.emplace_back(&systemKey_<T>, std::move(system));
    return ref;
}

template <typename T> T* World::GetSystem() const {
    for (const auto& [type, system] : systems_) {
        if (type == &systemKey_<T>)
            return static_cast<T*>(system.get());
    }
    return nullptr;
}

} // namespace vh
