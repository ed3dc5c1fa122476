// Walking canvases in draw order: layout pass and draw list.
#include "platform/ui/UICanvasSystem.h"

#include "platform/SceneObject.h"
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
    // The visit may add or remove children (a layout that clones); walk a snapshot.
    std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children)
        Walk(child->sceneObject(), state, visit);
}

} // namespace

UICanvasSystem& UICanvasSystem::Get(World& world) {
    if (auto* system = world.GetSystem<UICanvasSystem>())
        return *system;
    return world.AddSystem<UICanvasSystem>();
}

std::vector<Canvas*> UICanvasSystem::RootCanvases(const World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
        if (c->enabled() && c->isRootCanvas())
            roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void UICanvasSystem::ForEachElement(const World& world,
                                    const std::function<void(SceneObject&, const CanvasGroupState&)>& visit) {
    for (Canvas* canvas : RootCanvases(world)) {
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
        for (LayoutGroup* g : o.GetComponents<LayoutGroup>()) {
            if (g->enabled())
                g->ApplyLayout();
        }
        for (Slider* s : o.GetComponents<Slider>())
            s->UpdateVisuals();
        for (Selectable* s : o.GetComponents<Selectable>())
            s->UpdateState();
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
        for (Graphic* g : o.GetComponents<Graphic>()) {
            if (!g->enabled())
                continue;
            if (!r) {
                r = GetRectTransform(o);
                if (!r)
                    return;
                rect = r->GetWorldRect();
                scale = o.transform().lossyScale().y;
            }
            g->AddDrawCommands(out, rect, state.alpha, scale);
        }
    });
}

void UICanvasSystem::OnDraw(World& world) {
    BuildDrawList(world, drawList_);
}

} // namespace vh
