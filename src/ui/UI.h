// The small widget layer every level panel is built from: pointer-over-UI, cloning of authored elements,
// element wrappers with their named children, and a pointer callback bridge.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Vector3.h"
#include "platform/ui/PointerHandler.h"

#include <functional>
#include <string>

namespace vh {

class Button;
class Image;
class RectTransform;
class Text;
class UIItemCallback;

class UI {
public:
    // Whether the UI event system reports the pointer (-1 the mouse, 0 the first touch) over an element;
    // false without an event system.
    static bool IsCursorOnUI(int inputID = -1);
    // A copy of `srcObj` under the same parent, at its local position plus `posOffset`, local scale 1,
    // named `name` (the source's name when empty).
    static SceneObject* Clone(SceneObject* srcObj, const std::string& name = "", Vector3 posOffset = {});
    // Puts an item's icon on an image; a name the sprite library cannot draw keeps the authored sprite.
    static void SetIcon(Image* image, const std::string& sprite);
};

// Shows or hides the object when it is still there.
void Activate(const Ref<SceneObject>& o, bool on);

using Callback = std::function<void(SceneObject*)>;
using CallbackInputDependent = std::function<void(SceneObject*, int)>;

// Forwards the pointer events of its element to callbacks.
class UIItemCallback : public Component, public IPointerHandler {
public:
    Callback enterCB;
    Callback exitCB;
    CallbackInputDependent downCB;
    CallbackInputDependent upCB;
    Ref<SceneObject> thisObj;

    void Awake() override { thisObj = &sceneObject(); }
    void SetEnterCallback(Callback cb) { enterCB = std::move(cb); }
    void SetExitCallback(Callback cb) { exitCB = std::move(cb); }
    void SetDownCallback(CallbackInputDependent cb) { downCB = std::move(cb); }
    void SetUpCallback(CallbackInputDependent cb) { upCB = std::move(cb); }

    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
};

// A plain record around one UI element and its usual children ("Image", "Text").
class UIObject {
public:
    Ref<SceneObject> rootObj;
    Ref<Transform> rootT;
    Ref<RectTransform> rectT;
    Ref<Image> imgRoot;
    Ref<Image> imgIcon;
    Ref<Text> label;
    Ref<UIItemCallback> itemCallback;

    UIObject() = default;
    explicit UIObject(SceneObject* obj);
    virtual ~UIObject() = default;
    virtual void Init();

    void SetCallback(Callback enter, Callback exit, CallbackInputDependent down, CallbackInputDependent up);
    static UIObject Clone(SceneObject* srcObj, const std::string& name = "", Vector3 posOffset = {});

protected:
    // The direct child of the element with that name, or null.
    SceneObject* Child(const char* name) const;
};

// A button element with its alternative labels and highlight images.
class UIButton : public UIObject {
public:
    Ref<Text> labelAlt;
    Ref<Text> labelAlt2;
    Ref<Image> imgHoverHighlight;
    Ref<Image> imgDisHighlight;
    Ref<Image> imgHighlight;
    Ref<Button> button;

    UIButton() = default;
    explicit UIButton(SceneObject* obj);
    void Init() override;
    static UIButton Clone(SceneObject* srcObj, const std::string& name = "", Vector3 posOffset = {});
    // Shows the element; a shown button starts with its hover and disable highlights off.
    void SetActive(bool flag);
    // Switches a highlight image's object, when the button has it.
    static void SetShown(const Ref<Image>& image, bool shown);
};

} // namespace vh
