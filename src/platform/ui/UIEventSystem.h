// Sends pointer events to UI elements. In step 1 of every frame, after the input state, it finds for each
// pointer (the mouse as -1, each touch by finger id) the top-most raycast target under it and sends
// enter / exit / down / up / click / drag, so the frame's Update sees the results (IsPointerOverUI).
// While any finger is down only touches are processed, since the first touch also reports as the mouse.
#pragma once

#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Vector2.h"
#include "platform/World.h"
#include "platform/ui/PointerHandler.h"

#include <vector>

namespace vh {

class Graphic;

class UIEventSystem final : public WorldSystem {
public:
    static constexpr int kMousePointerId = -1;

    // The world's event system, added on first use.
    static UIEventSystem& Get(World& world);

    bool enabled = true;

    void OnFrameInput(World& world) override;

    // Whether the pointer was over a raycast target this frame: -1 the mouse, a finger id for a touch.
    bool IsPointerOverUI(int pointerId = kMousePointerId) const;
    // The object of the graphic under the pointer this frame, or null.
    SceneObject* GetHitObject(int pointerId = kMousePointerId) const;
    // The top-most raycast target at a screen point now, or null.
    static Graphic* Raycast(const World& world, Vector2 screenPoint);
    // The nearest object from `object` up with an active, enabled pointer handler.
    static SceneObject* FindHandlerObject(SceneObject* object);

private:
    std::vector<Graphic*> targets_;
    struct Pointer {
        int id = kMousePointerId;
        Vector2 position;
        Vector2 pressPosition;
        Ref<SceneObject> hit;
        // Handler objects the pointer is inside, deepest first.
        std::vector<Ref<SceneObject>> entered;
        Ref<SceneObject> pressed;
        bool down = false;
        bool seen = false;
        bool gone = false;
    };

    Pointer& FindOrAdd(int id);
    const Pointer* Find(int id) const;
    void Process(Pointer& p, Vector2 position, bool pressedNow, bool releasedNow, bool lifted,
                 const std::vector<Graphic*>& targets);
    void UpdateHover(Pointer& p, SceneObject* hit, const PointerEventData& data);
    void ExitAll(Pointer& p, const PointerEventData& data);

    void RemoveLiftedFingers(const std::vector<int>& present);

    std::vector<Pointer> pointers_;
    // Working lists kept between frames: the fingers present, a hover's new and old handler chains, and the
    // lists of lifted fingers for the next ones.
    std::vector<int> present_;
    std::vector<SceneObject*> chain_;
    std::vector<Ref<SceneObject>> old_;
    std::vector<std::vector<Ref<SceneObject>>> spareLists_;
    Vector2 lastTouchPosition_;
    bool mouseSuppressed_ = false;
};

} // namespace vh
