// Walking canvases in draw order: layout pass and draw list.
#include "platform/ui/UICanvasSystem.h"

#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

#include <algorithm>

namespace vh {

namespace {

void Walk(SceneObject& object, const CanvasGroupState& parentState,
          const std::function<void(SceneObject&, const CanvasGroupState&)>& visit) {
    if (!object.activeInHierarchy() || object.IsDormant())
        return;
    CanvasGroupState state = parentState.Under(object);
    visit(object, state);
    // The visit may add or remove children (a layout that clones): the children there when the walk came
    // reach the object are walked, less any that left, and the list keeps its slots meanwhile.
    const auto& children = object.transform().children();
    SiblingList<Transform>::Walk hold(children);
    for (size_t i = 0, n = children.slotCount(); i < n && i < children.slotCount(); ++i) {
        if (Transform* child = children.slot(i))
            Walk(child->sceneObject(), state, visit);
    }
}

} // namespace

UICanvasSystem& UICanvasSystem::Get(World& world) {
    if (auto* system = world.GetSystem<UICanvasSystem>())
        return *system;
    return world.AddSystem<UICanvasSystem>();
}

std::vector<Canvas*> UICanvasSystem::RootCanvases(const World& world) {
    std::vector<Canvas*> roots;
    RootCanvases(world, roots);
    return roots;
}

namespace {

bool Listed(const World& world, const Scene* scene) {
    const auto& scenes = world.scenes();
    return scene == &const_cast<World&>(world).dontDestroyOnLoadScene() ||
           std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

// Where an object comes in the world's walk: its scene's place in the scene list (the DontDestroyOnLoad
// scene last), then the slots from its root down (slots keep sibling order; holes only leave gaps).
struct SceneOrder {
    static constexpr int kMaxDepth = 24;
    size_t scene = 0;
    uint32_t path[kMaxDepth] = {};
    int depth = 0;

    // False when the object is nested too deep to be keyed here.
    bool Of(const World& world, const SceneObject& object) {
        const auto& scenes = world.scenes();
        scene = static_cast<size_t>(std::find(scenes.begin(), scenes.end(), object.scene()) - scenes.begin());
        int n = 0;
        for (const Transform* t = &object.transform(); t->parent(); t = t->parent())
            ++n;
        if (n + 1 > kMaxDepth)
            return false;
        depth = n + 1;
        const Transform* t = &object.transform();
        for (int i = n; i > 0; --i, t = t->parent())
            path[i] = SiblingSlot(const_cast<Transform*>(t));
        path[0] = SiblingSlot(&const_cast<Transform*>(t)->sceneObject());
        return true;
    }
    bool operator<(const SceneOrder& o) const {
        if (scene != o.scene)
            return scene < o.scene;
        for (int i = 0; i < depth && i < o.depth; ++i) {
            if (path[i] != o.path[i])
                return path[i] < o.path[i];
        }
        return depth < o.depth;
    }
};

// The enabled root canvases on active objects of the world's listed scenes, from the woken canvases, in
// draw order (sortingOrder, then scene order). False when they are too many or too deep to order here;
// the caller walks the world then.
bool WokenRootCanvases(const World& world, std::vector<Canvas*>& out) {
    constexpr size_t kMaxCanvases = 8;
    SceneOrder order[kMaxCanvases];
    for (Canvas* c : Canvas::Woken()) {
        const SceneObject& o = c->sceneObject();
        if (&o.world() != &world || !c->enabled() || !o.activeInHierarchy() || !c->isRootCanvas() ||
            !Listed(world, o.scene()))
            continue;
        const size_t n = out.size();
        if (n == kMaxCanvases || !order[n].Of(world, o))
            return false;
        out.push_back(c);
        // Insertion into place; equal keys (two canvases on one object) keep their component order.
        for (size_t j = n; j > 0; --j) {
            Canvas* a = out[j - 1];
            const bool before =
                c->sortingOrder < a->sortingOrder || (c->sortingOrder == a->sortingOrder && order[j] < order[j - 1]);
            if (!before)
                break;
            std::swap(out[j], out[j - 1]);
            std::swap(order[j], order[j - 1]);
        }
    }
    return true;
}

} // namespace

void UICanvasSystem::RootCanvases(const World& world, std::vector<Canvas*>& out) {
    out.clear();
    if (WokenRootCanvases(world, out))
        return;
    out.clear();
    world.ForEachObject(
        [&out](SceneObject& o) {
            o.ForEachComponent<Canvas>([&out](Canvas& c) {
                if (c.enabled() && c.isRootCanvas())
                    out.push_back(&c);
            });
        },
        false);
    // A stable insertion sort: a handful of canvases, and the library's stable sort takes a buffer every call.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        for (; j > 0 && c->sortingOrder < out[j - 1]->sortingOrder; --j)
            out[j] = out[j - 1];
        out[j] = c;
    }
}

void UICanvasSystem::ForEachElement(const World& world,
                                    const std::function<void(SceneObject&, const CanvasGroupState&)>& visit) {
    UICanvasSystem* system = world.GetSystem<UICanvasSystem>();
    std::vector<Canvas*> own;
    std::vector<Canvas*>& roots = system && system->walks_ == 0 ? system->walkRoots_ : own;
    struct Depth {
        UICanvasSystem* system;
        explicit Depth(UICanvasSystem* s) : system(s) {
            if (system)
                ++system->walks_;
        }
        ~Depth() {
            if (system)
                --system->walks_;
        }
    } depth(system);
    RootCanvases(world, roots);
    for (Canvas* canvas : roots) {
        // Groups above a root canvas (on plain parent objects) still count.
        CanvasGroupState above;
        if (Transform* parent = canvas->transform().parent())
            above = CanvasGroup::Resolve(parent->sceneObject());
        Walk(canvas->sceneObject(), above, visit);
    }
}

void UICanvasSystem::UpdateLayout(const World& world) {
    ForEachElement(world, [](SceneObject& o, const CanvasGroupState&) {
        if (RectTransform* r = GetRectTransform(o))
            r->Sync();
        o.ForEachComponent<LayoutGroup>([](LayoutGroup& g) {
            if (g.enabled())
                g.ApplyLayout();
        });
        o.ForEachComponent<Slider>([](Slider& s) { s.UpdateVisuals(); });
        o.ForEachComponent<Selectable>([](Selectable& s) { s.UpdateState(); });
    });
}

void UICanvasSystem::BuildDrawList(const World& world, UiDrawList& out) {
    out.Clear();
    UpdateLayout(world);
    ForEachElement(world, [&](SceneObject& o, const CanvasGroupState& state) {
        if (state.alpha <= 0.0f)
            return;
        RectTransform* r = nullptr;
        UiRect rect;
        float scale = 1.0f;
        bool placed = true;
        o.ForEachComponent<Graphic>([&](Graphic& g) {
            if (!g.enabled() || !placed)
                return;
            if (!r) {
                r = GetRectTransform(o);
                if (!r) {
                    placed = false;
                    return;
                }
                rect = r->GetWorldRect();
                scale = o.transform().lossyScale().y;
            }
            g.AddDrawCommands(out, rect, state.alpha, scale);
        });
    });
}

void UICanvasSystem::OnDraw(World& world) {
    BuildDrawList(world, drawList_);
}

} // namespace vh
