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
// Calls fn on every entry in order. Game code that fn runs may move objects in or out of the list: the walk
// reaches what is appended, steps over what left, and the list keeps its slots until the walk is done.
template <typename T, typename Fn> void EachSibling(const SiblingList<T>& list, Fn&& fn) {
    typename SiblingList<T>::Walk walk(list);
    for (T* item : list)
        fn(*item);
}

template <typename Fn> void EachChild(const SceneObject& object, Fn&& fn) {
    EachSibling(object.transform().children(), [&](Transform& child) { fn(child.sceneObject()); });
}
} // namespace

World::World() {
    current_ = this;
    live_.push_back(this);
    auto persistent = std::make_unique<Scene>(*this, "DontDestroyOnLoad", 0);
    persistent_ = persistent.get();
    persistent_->listed_ = true;
    ownedScenes_.push_back(std::move(persistent));
}

World::~World() {
    // Objects go first, with their OnDisable/OnDestroy, while the systems they unregister from still exist.
    for (Scene* scene : std::vector<Scene*>(sceneList_))
        UnloadScene(*scene);
    for (SceneObject* root : persistent_->roots_.ToVector())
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
    raw->listed_ = true;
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
    scene.listed_ = true;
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
    for (SceneObject* root : scene.roots_.ToVector())
        DestroyTree(*root);
    std::erase(sceneList_, &scene);
    scene.listed_ = false;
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
        scene->roots_.Erase(object);
        object->transform_->parent_ = parent;
        parent->children_.PushBack(object->transform_);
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
    raw->transform_->transform_ = raw->transform_;
    // A new object holds only its transform, which has no per-frame hooks: the frame's lists stay as they are.
    scene.roots_.PushBack(raw);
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
    EachChild(root, [this](SceneObject& child) { PreAwakeTree(child); });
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
    EachChild(root, [this](SceneObject& child) { WakeTree(child); });
    if (root.hooks_ != 0)
        QueueDispatch(root);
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
    EachChild(object, [this](SceneObject& child) { PropagateActive(child); });
}

void World::OnParentChanged(SceneObject& object, Transform* oldParent) {
    Transform* parent = object.transform_->parent_;
    // The tree's chain entries stay where they are until the next phase; the counts that searches for a
    // place in the chains read move with the tree at once.
    const uint32_t(&linked)[3] = object.linkedInTree_;
    const bool counted = !dispatchDirty_ && (linked[0] | linked[1] | linked[2]) != 0;
    if (counted)
        AddToAncestors(oldParent, object.scene_, linked, false);
    if (parent) {
        if (parent->sceneObject().scene_ != object.scene_)
            MoveToScene(object, parent->sceneObject().scene_);
    } else if (object.scene_) {
        object.scene_->roots_.PushBack(&object);
    }
    if (counted)
        AddToAncestors(parent, object.scene_, linked, true);
    // A tree without per-frame hooks (a pooled shot or effect moving in or out of the pool) has no place in
    // the frame's chains, so moving it changes none of them.
    if (SubtreeHasHooks(object))
        QueueDispatch(object);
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
        root->scene_->roots_.Erase(root);
    MoveToScene(*root, persistent_);
    persistent_->roots_.PushBack(root);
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
    UnlinkTree(*root);
    if (Transform* parent = root->transform_->parent_)
        parent->children_.Erase(root->transform_);
    else if (root->scene_)
        root->scene_->roots_.Erase(root);
    root->transform_->parent_ = nullptr;
    FreeObject(*root);
}

void World::ProcessDestroys() {
    // OnDestroy handlers may destroy more; keep going until nothing due is left.
    // Holders waiting out a delay sit here for many frames: a frame with nothing due moves nothing, and the
    // two lists are kept so a frame that destroys takes no heap once they have grown.
    std::vector<PendingDestroy>& due = dueDestroys_;
    std::vector<PendingDestroy>& later = laterDestroys_;
    for (int pass = 0; pass < 64 && !pendingDestroys_.empty(); ++pass) {
        const double now = time.timeD + kStepSlack;
        if (std::none_of(pendingDestroys_.begin(), pendingDestroys_.end(),
                         [now](const PendingDestroy& p) { return p.due <= now; }))
            break;
        due.clear();
        later.clear();
        for (PendingDestroy& p : pendingDestroys_) {
            if (p.due <= now)
                due.push_back(std::move(p));
            else
                later.push_back(std::move(p));
        }
        pendingDestroys_.swap(later);
        for (PendingDestroy& p : due) {
            Object* target = p.target.Get();
            if (!target)
                continue;
            if (auto* object = dynamic_cast<SceneObject*>(target))
                DestroyTree(*object);
            else if (auto* component = dynamic_cast<Component*>(target))
                DestroyComponentNow(*component);
        }
        due.clear();
    }
    later.clear();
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
    UnlinkTree(root);
    if (Transform* parent = root.transform_->parent_)
        parent->children_.Erase(root.transform_);
    else if (root.scene_)
        root.scene_->roots_.Erase(&root);
    root.transform_->parent_ = nullptr;
    FreeObject(root);
}

void World::FreeObject(SceneObject& object) {
    // Children first, so no transform ever points at a freed parent.
    for (Transform* child : object.transform_->children_.ToVector())
        FreeObject(child->sceneObject());
    // A tree that never woke may still have started routines; none may outlive its object.
    routines_.StopAllOf(&object);
    if (object.dispatchPending_ != UINT32_MAX)
        dispatchPending_[object.dispatchPending_] = nullptr;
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
    if (!dispatchDirty_ && c.linked_ != 0) {
        uint32_t removed[3] = {};
        for (int h = 0; h < 3; ++h)
            removed[h] = (c.linked_ >> h) & 1u;
        UnlinkComponent(c);
        for (int h = 0; h < 3; ++h)
            o.linkedInTree_[h] -= removed[h];
        RemarkSibling(o);
        AddToAncestors(o.transform_->parent_, o.scene_, removed, false);
    }
    auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != o.components_.end())
        o.components_.erase(it);
    o.ForgetLookups();
    o.GatherHooks();
}

void World::WalkObject(SceneObject& object, const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    if (!includeInactive && !object.activeInHierarchy_)
        return;
    fn(object);
    EachChild(object, [&](SceneObject& child) { WalkObject(child, fn, includeInactive); });
}

void World::ForEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    for (Scene* scene : sceneList_) {
        EachSibling(scene->roots_, [&](SceneObject& root) { WalkObject(root, fn, includeInactive); });
    }
    EachSibling(persistent_->roots_, [&](SceneObject& root) { WalkObject(root, fn, includeInactive); });
}

SceneObject* World::FirstInTree(SceneObject& object, const std::function<bool(SceneObject&)>& test) const {
    if (!object.activeInHierarchy_)
        return nullptr;
    if (test(object))
        return &object;
    SceneObject* found = nullptr;
    EachChild(object, [&](SceneObject& child) {
        if (!found)
            found = FirstInTree(child, test);
    });
    return found;
}

SceneObject* World::FindFirstObject(const std::function<bool(SceneObject&)>& test) const {
    SceneObject* found = nullptr;
    auto inRoots = [&](SceneObject& root) {
        if (!found)
            found = FirstInTree(root, test);
    };
    for (Scene* scene : sceneList_) {
        EachSibling(scene->roots_, inRoots);
        if (found)
            return found;
    }
    EachSibling(persistent_->roots_, inRoots);
    return found;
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

void World::QueueDispatch(SceneObject& object) {
    // A full relink is due anyway.
    if (dispatchDirty_ || object.dispatchPending_ != UINT32_MAX)
        return;
    object.dispatchPending_ = static_cast<uint32_t>(dispatchPending_.size());
    dispatchPending_.push_back(&object);
}

bool World::IsListed(const Scene* scene) const {
    return scene &&
           (scene == persistent_ || std::find(sceneList_.begin(), sceneList_.end(), scene) != sceneList_.end());
}

void World::AddToAncestors(Transform* parent, Scene* scene, const uint32_t (&counts)[3], bool add) {
    const uint32_t delta[3] = {counts[0], counts[1], counts[2]};
    for (Transform* t = parent; t; t = t->parent_) {
        for (int h = 0; h < 3; ++h)
            t->sceneObject().linkedInTree_[h] =
                add ? t->sceneObject().linkedInTree_[h] + delta[h] : t->sceneObject().linkedInTree_[h] - delta[h];
        RemarkSibling(t->sceneObject());
    }
    if (scene) {
        for (int h = 0; h < 3; ++h)
            scene->linkedInScene_[h] = add ? scene->linkedInScene_[h] + delta[h] : scene->linkedInScene_[h] - delta[h];
    }
}

void World::UnlinkComponent(Component& c) {
    for (int h = 0; h < 3; ++h) {
        if (!(c.linked_ & (1u << h)))
            continue;
        Component* prev = c.dispatchPrev_[h];
        Component* next = c.dispatchNext_[h];
        (prev ? prev->dispatchNext_[h] : chains_[h].head) = next;
        (next ? next->dispatchPrev_[h] : chains_[h].tail) = prev;
    }
    c.linked_ = 0;
}

void World::UnlinkSubtree(SceneObject& object, uint32_t (&removed)[3]) {
    if ((object.linkedInTree_[0] | object.linkedInTree_[1] | object.linkedInTree_[2]) == 0)
        return;
    for (auto& c : object.components_) {
        for (int h = 0; h < 3; ++h)
            removed[h] += (c->linked_ >> h) & 1u;
        UnlinkComponent(*c);
    }
    for (Transform* child : object.transform_->children_)
        UnlinkSubtree(child->sceneObject(), removed);
    object.linkedInTree_[0] = object.linkedInTree_[1] = object.linkedInTree_[2] = 0;
    RemarkSibling(object);
}

void World::UnlinkTree(SceneObject& root) {
    if (dispatchDirty_)
        return;
    uint32_t removed[3] = {};
    UnlinkSubtree(root, removed);
    AddToAncestors(root.transform_->parent_, root.scene_, removed, false);
}

void World::LinkTree(SceneObject& o, Component* (&cursor)[3], uint32_t (&added)[3]) {
    const uint32_t before[3] = {added[0], added[1], added[2]};
    // Objects without hooked components are passed without touching their components.
    if (!o.dormant_ && o.hooks_ != 0) {
        for (auto& owned : o.components_) {
            Component* c = owned.get();
            for (int h = 0; h < 3; ++h) {
                const auto bit = static_cast<uint8_t>(1u << h);
                if (!(c->hooks_ & bit))
                    continue;
                VH_ASSERT(!(c->linked_ & bit), "a component is linked twice");
                Component* prev = cursor[h];
                Component* next = prev ? prev->dispatchNext_[h] : chains_[h].head;
                c->dispatchPrev_[h] = prev;
                c->dispatchNext_[h] = next;
                (prev ? prev->dispatchNext_[h] : chains_[h].head) = c;
                (next ? next->dispatchPrev_[h] : chains_[h].tail) = c;
                c->linked_ |= bit;
                cursor[h] = c;
                ++added[h];
            }
        }
    }
    for (Transform* child : o.transform_->children_)
        LinkTree(child->sceneObject(), cursor, added);
    for (int h = 0; h < 3; ++h)
        o.linkedInTree_[h] += added[h] - before[h];
    RemarkSibling(o);
}

void World::RemarkSibling(SceneObject& o) {
    if (Transform* parent = o.transform_->parent_)
        parent->children_.Remark(o.transform_);
    else if (o.scene_)
        o.scene_->roots_.Remark(&o);
}

Component* World::LastLinkedIn(const SceneObject& o, int hook) const {
    // Scene order puts an object's own components before its children's.
    const auto& children = o.transform_->children_;
    const size_t last = children.LastMarkedBefore(children.slotCount(), hook);
    if (last != SiblingList<Transform>::kNone)
        return LastLinkedIn(children.slot(last)->sceneObject(), hook);
    for (size_t i = o.components_.size(); i-- > 0;) {
        if (o.components_[i]->linked_ & (1u << hook))
            return o.components_[i].get();
    }
    VH_ASSERT(false, "dispatch counts out of step with the chain");
    return nullptr;
}

Component* World::LinkedBefore(const SceneObject& object, int hook) const {
    // Back through the earlier siblings, then the parent's own components, then up a level; whole trees that
    // hold nothing in the chain are passed by the sibling lists' marks.
    const SceneObject* node = &object;
    while (Transform* parent = node->transform_->parent_) {
        const auto& siblings = parent->children_;
        const size_t before = siblings.LastMarkedBefore(node->transform_->siblingSlot_, hook);
        if (before != SiblingList<Transform>::kNone)
            return LastLinkedIn(siblings.slot(before)->sceneObject(), hook);
        const SceneObject& owner = parent->sceneObject();
        for (size_t i = owner.components_.size(); i-- > 0;) {
            if (owner.components_[i]->linked_ & (1u << hook))
                return owner.components_[i].get();
        }
        node = &owner;
    }
    auto lastOfRoots = [hook, this](const Scene& scene, size_t end) -> Component* {
        const size_t root = scene.roots_.LastMarkedBefore(end, hook);
        return root != SiblingList<SceneObject>::kNone ? LastLinkedIn(*scene.roots_.slot(root), hook) : nullptr;
    };
    const Scene* scene = node->scene_;
    if (Component* c = lastOfRoots(*scene, node->transform_->siblingSlot_))
        return c;
    // Earlier scenes, in scene order (the DontDestroyOnLoad scene comes after every listed one).
    size_t index =
        scene == persistent_
            ? sceneList_.size()
            : static_cast<size_t>(std::find(sceneList_.begin(), sceneList_.end(), scene) - sceneList_.begin());
    while (index-- > 0) {
        const Scene& earlier = *sceneList_[index];
        if (earlier.linkedInScene_[hook] != 0)
            return lastOfRoots(earlier, earlier.roots_.slotCount());
    }
    return nullptr;
}

void World::RelinkAll() {
    dispatchDirty_ = false;
    for (Chain& chain : chains_)
        chain = {};
    for (const auto& o : objects_) {
        o->linkedInTree_[0] = o->linkedInTree_[1] = o->linkedInTree_[2] = 0;
        RemarkSibling(*o);
        o->dispatchPending_ = UINT32_MAX;
        for (auto& c : o->components_)
            c->linked_ = 0;
    }
    dispatchPending_.clear();
    for (const auto& scene : ownedScenes_)
        scene->linkedInScene_[0] = scene->linkedInScene_[1] = scene->linkedInScene_[2] = 0;
    Component* cursor[3] = {};
    auto link = [&](Scene& scene) {
        uint32_t added[3] = {};
        for (SceneObject* root : scene.roots_)
            LinkTree(*root, cursor, added);
        for (int h = 0; h < 3; ++h)
            scene.linkedInScene_[h] = added[h];
    };
    // Scene order, as ForEachObject walks it.
    for (Scene* scene : sceneList_)
        link(*scene);
    link(*persistent_);
}

void World::RebuildDispatch() {
    if (dispatchDirty_) {
        RelinkAll();
        return;
    }
    if (dispatchPending_.empty())
        return;
    // A scene's worth of woken trees is cheaper linked in one walk.
    if (dispatchPending_.size() > 64 && dispatchPending_.size() * 8 > objects_.size()) {
        RelinkAll();
        return;
    }
    // Only the outermost queued trees: one queued inside another is put back with it.
    size_t kept = 0;
    for (SceneObject* o : dispatchPending_) {
        if (!o)
            continue;
        bool inner = false;
        for (Transform* t = o->transform_->parent_; t && !inner; t = t->parent_)
            inner = t->sceneObject().dispatchPending_ != UINT32_MAX;
        if (inner)
            o->dispatchPending_ = UINT32_MAX;
        else
            dispatchPending_[kept++] = o;
    }
    dispatchPending_.resize(kept);
    // Every queued tree leaves first, so the rest of the chains holds only trees in their right order, and
    // each queued tree goes back after the last of those that scene order puts before it.
    for (SceneObject* o : dispatchPending_)
        UnlinkTree(*o);
    for (SceneObject* o : dispatchPending_) {
        o->dispatchPending_ = UINT32_MAX;
        if (!IsListed(o->scene_))
            continue;
        Component* cursor[3] = {LinkedBefore(*o, 0), LinkedBefore(*o, 1), LinkedBefore(*o, 2)};
        uint32_t added[3] = {};
        LinkTree(*o, cursor, added);
        AddToAncestors(o->transform_->parent_, o->scene_, added, true);
    }
    dispatchPending_.clear();
}

std::vector<Component*> World::DispatchOrder(Component::Hook hook) {
    RebuildDispatch();
    const int h = hook == Component::kFixedUpdate ? 0 : hook == Component::kUpdate ? 1 : 2;
    std::vector<Component*> out;
    for (Component* c = chains_[h].head; c; c = c->dispatchNext_[h])
        out.push_back(c);
    return out;
}

// The hook is a template argument so each pass makes a plain virtual call, not one through a member pointer.
template <void (Component::*Hook)()> void World::Dispatch(int hook) {
    // The chains change only between phases and objects are freed only at the end of the frame, so every
    // component here is alive for the whole walk; activity is read at call time.
    for (Component* c = chains_[hook].head; c; c = c->dispatchNext_[hook]) {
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
        Dispatch<&Component::FixedUpdate>(0);
        // Walking creeps move here, all in one pass, after every FixedUpdate of the step: each FixedUpdate
        // (a tower's aim, a shot's flight) sees every creep where the previous step left it, whatever the
        // order the creeps were spawned in or the scene holds them in, and nothing sees a crowd half moved.
        // A creep's own unit work (regeneration, stagger, its turret) runs in the pass just before its move,
        // as it did in its FixedUpdate. Contacts come after movement, so triggers see this step's positions.
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i].second->OnFixedMove(*this);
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
    Dispatch<&Component::Update>(1);

    // 5. Routines resume after Update, so they see this frame's state changes.
    routines_.ResumeFrameWaits(time.frameCount);

    // 6. LateUpdate, for cameras and anything that follows what moved this frame.
    RebuildDispatch();
    Dispatch<&Component::LateUpdate>(2);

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
