// Root canvas sizing from the screen and the scaler.
#include "platform/ui/Canvas.h"

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UICanvasSystem.h"
#include "platform/ui/UIEventSystem.h"

#include <algorithm>

namespace vh {

namespace {

std::vector<Canvas*>& WokenCanvases() {
    // Never freed: a component destroyed after the program's statics still finds it.
    static auto* canvases = new std::vector<Canvas*>;
    return *canvases;
}

void Register(Canvas* canvas) {
    auto& canvases = WokenCanvases();
    if (std::find(canvases.begin(), canvases.end(), canvas) == canvases.end())
        canvases.push_back(canvas);
}

} // namespace

const std::vector<Canvas*>& Canvas::Woken() {
    return WokenCanvases();
}

Canvas::~Canvas() {
    std::erase(WokenCanvases(), this);
}

void Canvas::OnEnable() {
    Register(this);
}

void Canvas::Awake() {
    Register(this);
    if (!GetComponent<RectTransform>())
        sceneObject().AddComponent<RectTransform>();
    // A world with a canvas lays out, draws and routes pointers; the systems join on first use (the frame
    // walks its systems by index, so joining mid-frame is safe).
    UIEventSystem::Get(world());
    UICanvasSystem::Get(world());
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (t->sceneObject().GetComponent<Canvas>())
            return false;
    }
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (Canvas* c = t->sceneObject().GetComponent<Canvas>())
            root = c;
    }
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    const CanvasScaler* scaler = root->GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled())
        return 1.0f;
    return scaler->ComputeScaleFactor(world().input.screenWidth, world().input.screenHeight);
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {static_cast<float>(world().input.screenWidth) / s, static_cast<float>(world().input.screenHeight) / s};
}

void Canvas::UpdateRootTransform() {
    RectTransform* rt = GetComponent<RectTransform>();
    float s = scaleFactor();
    Vector2 sz = size();
    Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    Transform& t = transform();
    // Canvas units map onto screen pixels with the rectangle's bottom-left corner at the screen's.
    if (!(t.localScale() == Vector3{s, s, s}))
        t.SetLocalScale({s, s, s});
    Vector3 wanted{pivot.x * sz.x * s, pivot.y * sz.y * s, 0.0f};
    if (!(t.position() == wanted))
        t.SetPosition(wanted);
    if (rt) {
        rt->anchorMin = rt->anchorMax = Vector2{};
        rt->sizeDelta = sz;
        rt->anchoredPosition = Vector2{};
    }
}

} // namespace vh
