// The world's object lifecycle and the frame loop. StepFrame owns the order of a frame; each step says why
// it sits where it does.
#include "platform/World.h"

#include "platform/Assert.h"
#include "platform/Log.h"

#include <algorithm>

namespace vh {

namespace {
// Accumulated frame lengths carry rounding error; a fixed step that is due within this slack runs.
constexpr double kStepSlack = 1e-9;
} // namespace

World::World() {
    current_ = this;
    live_.push_back(this);
    auto persistent = std::make_unique<Scene>(*this, "DontDestroyOnLoad", 0);
    persistent_ = persistent.get();
    ownedScenes_.push_back(std::move(persistent));
}

World::~World() {
    // Objects go first, with their OnDisable/OnDestroy, while the systems they unregister from still exist.
    for (Scene* scene : std::vector<Scene*>(sceneList_))
        UnloadScene(*scene);
    for (SceneObject* root : std::vector<SceneObject*>(persistent_->roots_))
        DestroyTree(*root);
    std::vector<Scene*> hidden;
    for (const auto& scene : ownedScenes_) {
        if (scene.get() != persistent_)
            hidden.push_back(scene.get());
    }
    for (Scene* scene : hidden)
        UnloadScene(*scene);
    objects_.clear();
    systems_.clear();
    // The most recent world still alive takes over.
    std::erase(live_, this);
    if (current_ == this)
        current_ = live_.empty() ? nullptr : live_.back();
}

Scene& World::CreateScene(std::string name) {
    auto scene = std::make_unique<Scene>(*this, std::move(name), nextSceneHandle_++);
    Scene* raw = scene.get();
    ownedScenes_.push_back(std::move(scene));
    sceneList_.push_back(raw);
    if (!activeScene_)
        activeScene_ = raw;
    return *raw;
}

Scene& World::CreateHiddenScene(std::string name) {
    auto scene = std::make_unique<Scene>(*this, std::move(name), nextSceneHandle_++);
    Scene* raw = scene.get();
    ownedScenes_.push_back(std::move(scene));
    return *raw;
}

void World::ListScene(Scene& scene) {
    VH_ASSERT(&scene != persistent_, "the DontDestroyOnLoad scene is listed apart");
    if (std::find(sceneList_.begin(), sceneList_.end(), &scene) != sceneList_.end())
        return;
    sceneList_.push_back(&scene);
    if (!activeScene_)
        activeScene_ = &scene;
    MarkDispatchDirty();
}

Scene* World::FindScene(std::string_view name) const {
    for (Scene* s : sceneList_) {
        if (s->name == name)
            return s;
    }
    return nullptr;
}

void World::UnloadScene(Scene& scene) {
    VH_ASSERT(&scene != persistent_, "the DontDestroyOnLoad scene is never unloaded");
    for (SceneObject* root : std::vector<SceneObject*>(scene.roots_))
        DestroyTree(*root);
    std::erase(sceneList_, &scene);
    if (activeScene_ == &scene)
        activeScene_ = sceneList_.empty() ? nullptr : sceneList_.front();
    std::erase_if(ownedScenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    MarkDispatchDirty();
}

SceneObject* World::CreateObject(std::string name, Transform* parent, Creation creation) {
    Scene* scene = parent ? parent->sceneObject().scene() : activeScene_;
    if (!scene)
        scene = &CreateScene("Untitled");
    SceneObject* object = CreateObjectInScene(*scene, std::move(name), Creation::Dormant);
    if (parent) {
        std::erase(scene->roots_, object);
        object->transform_->parent_ = parent;
        parent->children_.push_back(object->transform_);
    }
    // A child of a dormant tree stays dormant until the tree wakes.
    bool dormant = creation == Creation::Dormant || (parent && parent->sceneObject().dormant_);
    object->activeInHierarchy_ = object->activeSelf_ && (!parent || parent->sceneObject().activeInHierarchy_);
    if (!dormant)
        Wake(*object);
    return object;
}

SceneObject* World::CreateObjectInScene(Scene& scene, std::string name, Creation creation) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, &scene, std::move(name)));
    SceneObject* raw = object.get();
    AssignInstanceId(*raw);
    raw->worldIndex_ = objects_.size();
    raw->dormant_ = true;
    raw->activeInHierarchy_ = raw->activeSelf_;
    objects_.push_back(std::move(object));
    raw->transform_ = static_cast<Transform*>(raw->AttachComponent(std::unique_ptr<Component>(new Transform()), 0));
    // A new object holds only its transform, which has no per-frame hooks: the frame's lists stay as they are.
    scene.roots_.push_back(raw);
    if (creation == Creation::Wake)
        Wake(*raw);
    return raw;
}

void World::Wake(SceneObject& root) {
    PreAwakeTree(root);
    WakeTree(root);
}

void World::Wake(const std::vector<SceneObject*>& roots) {
    for (SceneObject* root : roots)
        PreAwakeTree(*root);
    for (SceneObject* root : roots)
        WakeTree(*root);
}

void World::PreAwakeTree(SceneObject& root) {
    Transform* parent = root.transform_->parent_;
    bool active = root.activeSelf_ && (!parent || parent->sceneObject().activeInHierarchy_);
    root.activeInHierarchy_ = active;
    if (!active)
        return;
    for (size_t i = 0; i < root.components_.size(); ++i) {
        Component& c = *root.components_[i];
        if (c.enabled_ && !c.awoken_)
            c.PreAwake();
    }
    for (size_t i = 0; i < root.transform_->children_.size(); ++i)
        PreAwakeTree(root.transform_->children_[i]->sceneObject());
}

void World::WakeTree(SceneObject& root) {
    // Depth first in hierarchy order; each component gets Awake then OnEnable before the next one.
    root.dormant_ = false;
    Transform* parent = root.transform_->parent_;
    root.activeInHierarchy_ = root.activeSelf_ && (!parent || parent->sceneObject().activeInHierarchy_);
    if (root.activeInHierarchy_) {
        for (size_t i = 0; i < root.components_.size() && root.activeInHierarchy_; ++i) {
            Component& c = *root.components_[i];
            AwakeComponent(c);
            if (c.enabled_ && root.activeInHierarchy_)
                EnableComponent(c);
        }
    }
    for (size_t i = 0; i < root.transform_->children_.size(); ++i)
        WakeTree(root.transform_->children_[i]->sceneObject());
    if (root.hooks_ != 0)
        MarkDispatchDirty();
}

void World::AwakeComponent(Component& c) {
    if (c.awoken_)
        return;
    c.awoken_ = true;
    c.Awake();
}

void World::EnableComponent(Component& c) {
    c.OnEnable();
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStarts_.push_back(&c);
    }
}

void World::DisableComponent(Component& c) {
    if (c.awoken_ && c.enabled_)
        c.OnDisable();
}

void World::SetActive(SceneObject& object, bool active) {
    if (object.activeSelf_ == active)
        return;
    object.activeSelf_ = active;
    PropagateActive(object);
}

void World::PropagateActive(SceneObject& object) {
    Transform* parent = object.transform_->parent_;
    bool now = object.activeSelf_ && (!parent || parent->sceneObject().activeInHierarchy_);
    if (now == object.activeInHierarchy_)
        return;
    object.activeInHierarchy_ = now;
    if (!object.dormant_ && !object.destroying_) {
        if (now) {
            for (size_t i = 0; i < object.components_.size() && object.activeInHierarchy_; ++i) {
                Component& c = *object.components_[i];
                AwakeComponent(c);
                if (c.enabled_ && object.activeInHierarchy_)
                    EnableComponent(c);
            }
        } else {
            for (size_t i = 0; i < object.components_.size(); ++i)
                DisableComponent(*object.components_[i]);
            // Routines never come back by themselves: a reactivated object starts them again.
            routines_.StopAllOf(&object);
        }
    }
    for (size_t i = 0; i < object.transform_->children_.size(); ++i)
        PropagateActive(object.transform_->children_[i]->sceneObject());
}

void World::OnParentChanged(SceneObject& object, Transform* oldParent) {
    Transform* parent = object.transform_->parent_;
    if (!oldParent && object.scene_) {
        // An object is a root once: the search stops at it and the rest moves up in one block.
        auto& roots = object.scene_->roots_;
        if (auto it = std::find(roots.begin(), roots.end(), &object); it != roots.end())
            roots.erase(it);
    }
    if (parent) {
        if (parent->sceneObject().scene_ != object.scene_)
            MoveToScene(object, parent->sceneObject().scene_);
    } else if (object.scene_) {
        object.scene_->roots_.push_back(&object);
    }
    // A tree without per-frame hooks (a pooled shot or effect moving in or out of the pool) has no place in
    // the frame's lists, so moving it changes none of them.
    if (SubtreeHasHooks(object))
        MarkDispatchDirty();
    PropagateActive(object);
}

void World::MoveToScene(SceneObject& object, Scene* scene) {
    object.scene_ = scene;
    for (Transform* child : object.transform_->children_)
        MoveToScene(child->sceneObject(), scene);
}

void World::DontDestroyOnLoad(SceneObject* object) {
    if (!object)
        return;
    SceneObject* root = &object->transform_->root()->sceneObject();
    if (root->scene_ == persistent_)
        return;
    if (root->scene_)
        std::erase(root->scene_->roots_, root);
    MoveToScene(*root, persistent_);
    persistent_->roots_.push_back(root);
    MarkDispatchDirty();
}

void World::Destroy(Object* target, float delay) {
    if (!target)
        return;
    if (auto* object = dynamic_cast<SceneObject*>(target)) {
        if (object->destroyRequested_)
            return;
        object->destroyRequested_ = true;
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        if (dynamic_cast<Transform*>(component)) {
            Log::Warning("A transform cannot be destroyed; destroy its object instead", component);
            return;
        }
        if (component->destroyRequested_)
            return;
        component->destroyRequested_ = true;
    }
    pendingDestroys_.push_back({Ref<Object>(target), time.timeD + std::max(0.0f, delay)});
}

void World::DestroyDormant(SceneObject* root) {
    if (!root)
        return;
    VH_ASSERT(root->dormant_, "DestroyDormant only takes trees that never woke");
    if (Transform* parent = root->transform_->parent_)
        std::erase(parent->children_, root->transform_);
    else if (root->scene_)
        std::erase(root->scene_->roots_, root);
    root->transform_->parent_ = nullptr;
    FreeObject(*root);
    MarkDispatchDirty();
}

void World::ProcessDestroys() {
    // OnDestroy handlers may destroy more; keep going until nothing due is left.
    for (int pass = 0; pass < 64 && !pendingDestroys_.empty(); ++pass) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (PendingDestroy& p : pendingDestroys_) {
            if (p.due <= time.timeD + kStepSlack)
                due.push_back(std::move(p));
            else
                later.push_back(std::move(p));
        }
        pendingDestroys_.swap(later);
        if (due.empty())
            break;
        for (PendingDestroy& p : due) {
            Object* target = p.target.Get();
            if (!target)
                continue;
            if (auto* object = dynamic_cast<SceneObject*>(target))
                DestroyTree(*object);
            else if (auto* component = dynamic_cast<Component*>(target))
                DestroyComponentNow(*component);
        }
    }
}

void World::DestroyTree(SceneObject& root) {
    std::vector<SceneObject*> subtree;
    WalkObject(
        root, [&](SceneObject& o) { subtree.push_back(&o); }, true);
    for (SceneObject* o : subtree) {
        bool wasActive = o->activeInHierarchy_ && !o->dormant_;
        o->destroying_ = true;
        if (wasActive) {
            for (size_t i = 0; i < o->components_.size(); ++i)
                DisableComponent(*o->components_[i]);
        }
        routines_.StopAllOf(o);
    }
    for (SceneObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.awoken_)
                c.OnDestroy();
        }
        routines_.StopAllOf(o);
    }
    if (Transform* parent = root.transform_->parent_)
        std::erase(parent->children_, root.transform_);
    else if (root.scene_)
        std::erase(root.scene_->roots_, &root);
    root.transform_->parent_ = nullptr;
    FreeObject(root);
    MarkDispatchDirty();
}

void World::FreeObject(SceneObject& object) {
    // Children first, so no transform ever points at a freed parent.
    for (Transform* child : std::vector<Transform*>(object.transform_->children_))
        FreeObject(child->sceneObject());
    // A tree that never woke may still have started routines; none may outlive its object.
    routines_.StopAllOf(&object);
    for (auto& c : object.components_) {
        if (c->startQueued_)
            std::erase(pendingStarts_, c.get());
    }
    size_t index = object.worldIndex_;
    VH_ASSERT(objects_[index].get() == &object, "world index out of sync");
    if (index != objects_.size() - 1) {
        std::swap(objects_[index], objects_.back());
        objects_[index]->worldIndex_ = index;
    }
    // Components die before the object's transform list is gone: destroy them in reverse, transform last.
    // A dying component may still look its object up; nothing remembered may point at one already gone.
    while (!object.components_.empty()) {
        object.components_.pop_back();
        object.ForgetLookups();
    }
    objects_.pop_back();
}

void World::DestroyComponentNow(Component& c) {
    SceneObject& o = *c.object_;
    if (o.activeInHierarchy_ && !o.dormant_)
        DisableComponent(c);
    if (c.awoken_)
        c.OnDestroy();
    routines_.StopAllOf(&c);
    if (c.startQueued_)
        std::erase(pendingStarts_, &c);
    auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != o.components_.end())
        o.components_.erase(it);
    o.ForgetLookups();
    o.GatherHooks();
    MarkDispatchDirty();
}

void World::WalkObject(SceneObject& object, const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    if (!includeInactive && !object.activeInHierarchy_)
        return;
    fn(object);
    for (size_t i = 0; i < object.transform_->children_.size(); ++i)
        WalkObject(object.transform_->children_[i]->sceneObject(), fn, includeInactive);
}

void World::ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    for (Scene* scene : sceneList_) {
        for (size_t i = 0; i < scene->roots_.size(); ++i)
            WalkObject(*scene->roots_[i], fn, includeInactive);
    }
    for (size_t i = 0; i < persistent_->roots_.size(); ++i)
        WalkObject(*persistent_->roots_[i], fn, includeInactive);
}

SceneObject* World::FindObject(std::string_view name) const {
    SceneObject* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
            if (!found && o.name == name)
                found = &o;
        },
        false);
    return found;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
            if (!found && o.tag == tag)
                found = &o;
        },
        false);
    return found;
}

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    ForEachObject(
        [&](SceneObject& o) {
            if (o.tag == tag)
                out.push_back(&o);
        },
        false);
    return out;
}

void World::RunPendingStarts() {
    // Start may create components of its own; they start in this same pass, still before any update.
    while (!pendingStarts_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStarts_);
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (c->started_)
                continue;
            // Disabled again before it started: it is queued anew when it is next enabled.
            if (!c->enabled_ || !c->object_->activeInHierarchy_ || c->object_->dormant_ || c->object_->destroying_)
                continue;
            c->started_ = true;
            c->Start();
        }
    }
}

bool World::SubtreeHasHooks(const SceneObject& object) const {
    if (object.hooks_ != 0)
        return true;
    for (const Transform* child : object.transform_->children_) {
        if (SubtreeHasHooks(child->sceneObject()))
            return true;
    }
    return false;
}

void World::GatherDispatch(SceneObject& o) {
    // Objects without hooked components are passed without touching their components.
    if (!o.dormant_ && o.hooks_ != 0) {
        for (auto& c : o.components_) {
            if (c->hooks_ & Component::kFixedUpdate)
                fixedList_.push_back(c.get());
            if (c->hooks_ & Component::kUpdate)
                updateList_.push_back(c.get());
            if (c->hooks_ & Component::kLateUpdate)
                lateList_.push_back(c.get());
        }
    }
    for (size_t i = 0; i < o.transform_->children_.size(); ++i)
        GatherDispatch(o.transform_->children_[i]->sceneObject());
}

void World::RebuildDispatch() {
    if (!dispatchDirty_)
        return;
    dispatchDirty_ = false;
    fixedList_.clear();
    updateList_.clear();
    lateList_.clear();
    // Scene order, as ForEachObject walks it.
    for (Scene* scene : sceneList_) {
        for (size_t i = 0; i < scene->roots_.size(); ++i)
            GatherDispatch(*scene->roots_[i]);
    }
    for (size_t i = 0; i < persistent_->roots_.size(); ++i)
        GatherDispatch(*persistent_->roots_[i]);
}

// The hook is a template argument so each pass makes a plain virtual call, not one through a member pointer.
template <void (Component::*Hook)()> void World::Dispatch(const std::vector<Component*>& list) {
    // The list is rebuilt only between phases and objects are freed only at the end of the frame, so every
    // pointer here is alive for the whole walk; activity is read at call time.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->started_ && c->enabled_ && c->object_->activeInHierarchy_ && !c->object_->destroying_)
            (c->*Hook)();
    }
}

void World::StepFrame(double realDelta) {
    double scaled =
        std::min(realDelta * static_cast<double>(time.timeScale), static_cast<double>(time.maximumDeltaTime));
    StepFrameScaled(realDelta, std::max(scaled, 0.0));
}

double World::GameFrameRealShare(double frameLength) const {
    return time.timeScale > 1.0f ? frameLength / static_cast<double>(time.timeScale) : frameLength;
}

void World::StepGameFrame(double frameLength) {
    if (time.timeScale > 1.0f)
        StepFrameScaled(frameLength / static_cast<double>(time.timeScale),
                        std::min(frameLength, static_cast<double>(time.maximumDeltaTime)));
    else
        StepFrame(frameLength);
}

void World::StepFrameScaled(double realDelta, double scaled) {
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].second->OnBeforeInput(*this);
    inFrame_ = true;
    // 1. Input first, so every hook of this frame sees the same device state.
    input.BeginFrame();
    // Systems are walked by index everywhere: one may be created while they run (the collision world, when
    // a scene loaded at the end of a frame brings the first collider).
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].second->OnFrameInput(*this);

    time.frameCount++;
    time.unscaledTimeD += realDelta;
    time.unscaledTime = static_cast<float>(time.unscaledTimeD);
    time.unscaledDeltaTime = static_cast<float>(realDelta);
    double frameTime = time.timeD + scaled;

    // 2. Start before the first FixedUpdate or Update of anything created since the last frame.
    RunPendingStarts();

    // 3. Fixed steps catch the step clock up with game time in whole steps; at time scale 0 none runs.
    const double step = time.fixedDeltaTime;
    while (step > 0.0 && time.fixedTimeD + step <= frameTime + kStepSlack) {
        time.fixedTimeD += step;
        time.fixedTime = static_cast<float>(time.fixedTimeD);
        time.timeD = time.fixedTimeD;
        time.time = time.fixedTime;
        time.deltaTime = time.fixedDeltaTime;
        time.inFixedTimeStep = true;
        RebuildDispatch();
        Dispatch<&Component::FixedUpdate>(fixedList_);
        // Contacts after movement, so triggers see this step's positions.
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i].second->OnAfterFixedUpdate(*this);
        routines_.ResumeFixedStepWaits();
        time.inFixedTimeStep = false;
    }
    time.timeD = frameTime;
    time.time = static_cast<float>(frameTime);
    time.deltaTime = static_cast<float>(scaled);

    // 4. Update.
    RebuildDispatch();
    Dispatch<&Component::Update>(updateList_);

    // 5. Routines resume after Update, so they see this frame's state changes.
    routines_.ResumeFrameWaits(time.frameCount);

    // 6. LateUpdate, for cameras and anything that follows what moved this frame.
    RebuildDispatch();
    Dispatch<&Component::LateUpdate>(lateList_);

    // 7. Draw, then end-of-frame routines (they see the drawn frame), then destroys: last, because anything
    // processed before might still expect a destroyed object to be there in this frame.
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].second->OnDraw(*this);
    routines_.ResumeEndOfFrameWaits();
    ProcessDestroys();
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].second->OnEndOfFrame(*this);
    inFrame_ = false;
}

void World::RestartGameClock() {
    const double back = time.timeD;
    routines_.ShiftGameTime(back);
    for (PendingDestroy& p : pendingDestroys_)
        p.due -= back;
    time.timeD = 0.0;
    time.time = 0.0f;
    time.fixedTimeD = 0.0;
    time.fixedTime = 0.0f;
    // What a component reads before the first frame (a Start) must be what a fresh world shows.
    time.deltaTime = 0.0f;
    time.unscaledDeltaTime = 0.0f;
}

void World::RunFrames(int frames, double frameLength) {
    for (int i = 0; i < frames; ++i)
        StepFrame(frameLength);
}

bool World::RunUntil(const std::function<bool()>& condition, int maxFrames, double frameLength) {
    for (int i = 0; i < maxFrames; ++i) {
        StepFrame(frameLength);
        if (condition())
            return true;
    }
    return false;
}

} // namespace vh
