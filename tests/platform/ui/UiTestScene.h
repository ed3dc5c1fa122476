// A world with one overlay canvas and helpers to build elements and drive the pointer, for the UI tests.
#pragma once

#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UICanvasSystem.h"
#include "platform/ui/UIEventSystem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vh::test {

// Sets up a world with a single canvas and turns test steps into input and frames. A test adds
// elements through Element or MakeButton, drives the mouse through MoveMouse, PressMouse and
// Click, and then reads the recorded events in log or asks the systems directly. Elements given no
// parent go under the canvas. Their place and size come as an ElementLayout, which by default is a
// 100 x 100 element at its parent's centre.
struct ElementLayout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};
};

// The event handlers capture this, so a scene must stay where it was built and not be copied or
// moved.
class UiScene {
public:
    explicit UiScene(int width = 800, int height = 600) {
        world.input.screenWidth = width;
        world.input.screenHeight = height;
        world.CreateScene("UiTest");
        events = &UIEventSystem::Get(world);
        canvases = &UICanvasSystem::Get(world);
        canvasObject = world.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    RectTransform* Element(const std::string& name, Transform* parent, const ElementLayout& layout) {
        SceneObject* o = world.CreateObject(name, parent ? parent : &canvasObject->transform());
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = layout.anchorMin;
        r->anchorMax = layout.anchorMax;
        r->pivot = layout.pivot;
        r->sizeDelta = layout.sizeDelta;
        r->SetAnchoredPosition(layout.anchoredPosition);
        return r;
    }

    // A centre-anchored image with a button and a pointer event recorder, at a canvas position.
    Button* MakeButton(const std::string& name, Vector2 position, Vector2 size, Transform* parent = nullptr) {
        // With both anchors at the parent's bottom-left corner and the pivot in the middle,
        // position is the button's centre measured from that corner.
        RectTransform* r = Element(name, parent, {{0, 0}, {0, 0}, {0.5f, 0.5f}, position, size});
        r->sceneObject().AddComponent<Image>();
        auto* b = r->sceneObject().AddComponent<Button>();
        Record(r->sceneObject());
        return b;
    }

    // Logs "<object>.<event>" for every pointer event the object receives.
    PointerEvents* Record(SceneObject& o) {
        // An existing component is reused, but a second call for the same object adds a second set
        // of handlers and logs its events twice.
        auto* events = o.GetComponent<PointerEvents>();
        if (!events)
            events = o.AddComponent<PointerEvents>();
        std::string n = o.name;
        tokens.push_back(
            events->onPointerEnter.Subscribe([this, n](const PointerEventData&) { log.push_back(n + ".enter"); }));
        tokens.push_back(
            events->onPointerExit.Subscribe([this, n](const PointerEventData&) { log.push_back(n + ".exit"); }));
        tokens.push_back(
            events->onPointerDown.Subscribe([this, n](const PointerEventData&) { log.push_back(n + ".down"); }));
        tokens.push_back(
            events->onPointerUp.Subscribe([this, n](const PointerEventData&) { log.push_back(n + ".up"); }));
        tokens.push_back(
            events->onPointerClick.Subscribe([this, n](const PointerEventData&) { log.push_back(n + ".click"); }));
        return events;
    }

    void MoveMouse(Vector2 p) {
        // Input is only queued here; the frame that follows delivers it, so the events have been
        // sent when the call returns.
        world.input.QueueMouseMove(p);
        world.RunFrames(1);
    }
    void PressMouse(bool down) {
        world.input.QueueMouseButton(0, down);
        world.RunFrames(1);
    }
    void Click(Vector2 p) {
        // The move gets a frame of its own, so the pointer is already over the target when the
        // press comes.
        MoveMouse(p);
        PressMouse(true);
        PressMouse(false);
    }

    World world;
    UIEventSystem* events = nullptr;
    UICanvasSystem* canvases = nullptr;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> log;
    // Declared after world and log, so destroyed before them, while what the handlers use still
    // exists.
    std::vector<EventToken> tokens;
};

inline void ExpectRect(const UiRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

} // namespace vh::test
