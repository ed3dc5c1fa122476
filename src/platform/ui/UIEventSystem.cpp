// Pointer raycasts against UI graphics and event dispatch.
#include "platform/ui/UIEventSystem.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UICanvasSystem.h"

#include <algorithm>

namespace vh {

namespace {

bool HasHandler(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (c->isActiveAndEnabled() && ComponentAs<IPointerHandler>(c.get()))
            return true;
    }
    return false;
}

template <typename Fn> void Send(SceneObject* object, Fn&& fn) {
    if (!object)
        return;
    // The handlers there when the event came, held on the stack (an object has a few components); a
    // handler may disable the others, so each one is asked again before it is called.
    constexpr size_t kHeld = 16;
    IPointerHandler* held[kHeld];
    std::vector<IPointerHandler*> more;
    size_t count = 0;
    for (const auto& c : object->components()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (auto* h = ComponentAs<IPointerHandler>(c.get())) {
            if (count < kHeld)
                held[count] = h;
            else
                more.push_back(h);
            ++count;
        }
    }
    Ref<SceneObject> guard(object);
    for (size_t i = 0; i < count; ++i) {
        IPointerHandler* h = i < kHeld ? held[i] : more[i - kHeld];
        if (!guard)
            return;
        auto* c = dynamic_cast<Component*>(h);
        if (c && c->isActiveAndEnabled())
            fn(*h);
    }
}

// Handler objects from the hit up to the root, deepest first.
void HandlerChain(SceneObject* hit, std::vector<SceneObject*>& chain) {
    chain.clear();
    for (SceneObject* o = UIEventSystem::FindHandlerObject(hit); o;) {
        chain.push_back(o);
        Transform* parent = o->transform().parent();
        o = parent ? UIEventSystem::FindHandlerObject(&parent->sceneObject()) : nullptr;
    }
}

// The pointer is still inside exactly the handler objects it was inside (the usual frame: nothing to send).
bool SameChain(SceneObject* hit, const std::vector<Ref<SceneObject>>& entered) {
    size_t i = 0;
    for (SceneObject* o = UIEventSystem::FindHandlerObject(hit); o; ++i) {
        if (i >= entered.size() || entered[i].Get() != o)
            return false;
        Transform* parent = o->transform().parent();
        o = parent ? UIEventSystem::FindHandlerObject(&parent->sceneObject()) : nullptr;
    }
    return i == entered.size();
}

void RaycastTargets(const World& world, std::vector<Graphic*>& targets) {
    targets.clear();
    UICanvasSystem::ForEachElement(world, [&](SceneObject& o, const CanvasGroupState& state) {
        if (!state.blocksRaycasts)
            return;
        o.ForEachComponent<Graphic>([&targets](Graphic& g) {
            if (g.enabled() && g.raycastTarget)
                targets.push_back(&g);
        });
    });
}

Graphic* TopMost(const std::vector<Graphic*>& targets, Vector2 point) {
    // Later in draw order is on top.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        RectTransform* r = (*it)->rectTransform();
        if (r && r->GetWorldRect().Contains(point))
            return *it;
    }
    return nullptr;
}

} // namespace

UIEventSystem& UIEventSystem::Get(World& world) {
    if (auto* system = world.GetSystem<UIEventSystem>())
        return *system;
    return world.AddSystem<UIEventSystem>();
}

SceneObject* UIEventSystem::FindHandlerObject(SceneObject* object) {
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (HasHandler(t->sceneObject()))
            return &t->sceneObject();
    }
    return nullptr;
}

Graphic* UIEventSystem::Raycast(const World& world, Vector2 screenPoint) {
    UICanvasSystem::UpdateLayout(world);
    std::vector<Graphic*> targets;
    RaycastTargets(world, targets);
    return TopMost(targets, screenPoint);
}

UIEventSystem::Pointer& UIEventSystem::FindOrAdd(int id) {
    for (Pointer& p : pointers_) {
        if (p.id == id)
            return p;
    }
    Pointer p;
    p.id = id;
    // A lifted finger's list serves the next one.
    if (!spareLists_.empty()) {
        p.entered.swap(spareLists_.back());
        spareLists_.pop_back();
    }
    pointers_.push_back(std::move(p));
    return pointers_.back();
}

const UIEventSystem::Pointer* UIEventSystem::Find(int id) const {
    for (const Pointer& p : pointers_) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

bool UIEventSystem::IsPointerOverUI(int pointerId) const {
    const Pointer* p = Find(pointerId);
    return p && p->hit;
}

SceneObject* UIEventSystem::GetHitObject(int pointerId) const {
    const Pointer* p = Find(pointerId);
    return p ? p->hit.Get() : nullptr;
}

void UIEventSystem::UpdateHover(Pointer& p, SceneObject* hit, const PointerEventData& data) {
    if (SameChain(hit, p.entered))
        return;
    std::vector<SceneObject*>& chain = chain_;
    HandlerChain(hit, chain);
    auto inChain = [&](SceneObject* o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
    // The lists trade buffers, so a change of hover takes no heap once they have grown.
    std::vector<Ref<SceneObject>>& old = old_;
    old.swap(p.entered);
    p.entered.clear();
    for (Ref<SceneObject>& o : old) {
        if (o && !inChain(o.Get()))
            Send(o.Get(), [&](IPointerHandler& h) { h.OnPointerExit(data); });
    }
    for (SceneObject* o : chain) {
        bool wasIn = std::any_of(old.begin(), old.end(), [&](const Ref<SceneObject>& r) { return r.Get() == o; });
        if (!wasIn)
            Send(o, [&](IPointerHandler& h) { h.OnPointerEnter(data); });
    }
    for (SceneObject* o : chain)
        p.entered.emplace_back(o);
    old.clear();
}

void UIEventSystem::ExitAll(Pointer& p, const PointerEventData& data) {
    if (p.entered.empty())
        return;
    std::vector<Ref<SceneObject>>& old = old_;
    old.swap(p.entered);
    p.entered.clear();
    for (Ref<SceneObject>& o : old) {
        if (o)
            Send(o.Get(), [&](IPointerHandler& h) { h.OnPointerExit(data); });
    }
    old.clear();
}

void UIEventSystem::Process(Pointer& p, Vector2 position, bool pressedNow, bool releasedNow, bool lifted,
                            const std::vector<Graphic*>& targets) {
    Vector2 delta = p.seen ? position - p.position : Vector2{};
    p.position = position;
    p.seen = true;
    Graphic* top = TopMost(targets, position);
    SceneObject* hit = top ? &top->sceneObject() : nullptr;
    p.hit = hit;

    PointerEventData data;
    data.pointerId = p.id;
    data.position = position;
    data.delta = delta;
    data.pressPosition = p.pressPosition;
    data.hitObject = hit;

    // Enter before down and exit after up, so a tap on a touch screen reads enter, down, up, click, exit.
    UpdateHover(p, hit, data);
    if (pressedNow) {
        p.down = true;
        p.pressPosition = position;
        data.pressPosition = position;
        SceneObject* target = FindHandlerObject(hit);
        p.pressed = target;
        Send(target, [&](IPointerHandler& h) { h.OnPointerDown(data); });
    } else if (p.down && p.pressed && !(delta == Vector2{})) {
        Send(p.pressed.Get(), [&](IPointerHandler& h) { h.OnDrag(data); });
    }
    if (releasedNow && p.down) {
        p.down = false;
        SceneObject* target = p.pressed.Get();
        p.pressed.Reset();
        Send(target, [&](IPointerHandler& h) { h.OnPointerUp(data); });
        if (target && FindHandlerObject(hit) == target)
            Send(target, [&](IPointerHandler& h) { h.OnPointerClick(data); });
    }
    if (lifted)
        ExitAll(p, data);
}

void UIEventSystem::OnFrameInput(World& world) {
    if (!enabled)
        return;
    UICanvasSystem::UpdateLayout(world);
    // Kept between frames: the pass runs every frame.
    std::vector<Graphic*>& targets = targets_;
    RaycastTargets(world, targets);
    const Input& input = world.input;
    std::vector<int>& present = present_;
    present.clear();
    Vector3 m = input.mousePosition();
    Vector2 mouse{m.x, m.y};
    if (input.touchCount() > 0) {
        // The input reports the first touch as the mouse too; the mouse pointer stands aside meanwhile so
        // it neither hovers nor answers over-UI for a finger.
        Pointer& mousePointer = FindOrAdd(kMousePointerId);
        PointerEventData data;
        data.position = mousePointer.position;
        ExitAll(mousePointer, data);
        mousePointer.hit.Reset();
        mousePointer.down = false;
        mousePointer.pressed.Reset();
        mouseSuppressed_ = true;
        for (const Touch& t : input.touches()) {
            present.push_back(t.fingerId);
            bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            Pointer& p = FindOrAdd(t.fingerId);
            if (t.phase == TouchPhase::Began)
                p.seen = false;
            Process(p, t.position, t.phase == TouchPhase::Began, ended, ended, targets);
            lastTouchPosition_ = t.position;
        }
    } else {
        // After a touch the mouse position rests where the finger left; only real mouse use wakes it.
        bool resting =
            mouseSuppressed_ && mouse == lastTouchPosition_ && !input.GetMouseButton(0) && !input.GetMouseButtonUp(0);
        if (!resting) {
            mouseSuppressed_ = false;
            Pointer& mousePointer = FindOrAdd(kMousePointerId);
            Process(mousePointer, mouse, input.GetMouseButtonDown(0), input.GetMouseButtonUp(0), false, targets);
        }
    }
    RemoveLiftedFingers(present);
}

void UIEventSystem::RemoveLiftedFingers(const std::vector<int>& present) {
    // Fingers that are gone without an ended phase still leave their elements.
    for (Pointer& p : pointers_) {
        if (p.id == kMousePointerId || std::find(present.begin(), present.end(), p.id) != present.end())
            continue;
        PointerEventData data;
        data.pointerId = p.id;
        data.position = p.position;
        if (p.down && p.pressed)
            Send(p.pressed.Get(), [&](IPointerHandler& h) { h.OnPointerUp(data); });
        ExitAll(p, data);
        p.gone = true;
    }
    for (Pointer& p : pointers_) {
        if (p.gone) {
            p.entered.clear();
            spareLists_.push_back(std::move(p.entered));
        }
    }
    std::erase_if(pointers_, [](const Pointer& p) { return p.gone; });
}

} // namespace vh
