/*
 * Wraps authored scene elements so that panels can find their parts, copy them and react to the
 * pointer. A wrapper takes a root object and Init looks up its components and named children once,
 * keeping references that may be empty. SetCallback then places a UIItemCallback on the root,
 * which passes pointer events on to the panel's functions. A missing root or child is tolerated
 * throughout: the lookup yields null and later calls skip it.
 */
#include "ui/UI.h"

#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEventSystem.h"

namespace vh {

bool UI::IsCursorOnUI(int inputID) {
    World* world = World::Current();
    UIEventSystem* events = world ? world->GetSystem<UIEventSystem>() : nullptr;
    return events && events->enabled && events->IsPointerOverUI(inputID);
}

SceneObject* UI::Clone(SceneObject* srcObj, const std::string& name, Vector3 posOffset) {
    if (!srcObj)
        return nullptr;
    Transform* parent = srcObj->transform().parent();
    SceneObject* copy = Instantiate(*srcObj, parent);
    if (!copy)
        return nullptr;
    copy->name = name.empty() ? srcObj->name : name;
    copy->transform().SetLocalPosition(srcObj->transform().localPosition() + posOffset);
    copy->transform().SetLocalScale(Vector3::one());
    if (RectTransform* r = GetRectTransform(*copy)) {
        if (RectTransform* s = GetRectTransform(*srcObj))
            r->CopyFrom(*s);
        r->Sync();
    }
    return copy;
}

// Both a null image and an unknown sprite name leave everything as it was.
void UI::SetIcon(Image* image, const std::string& sprite) {
    if (image && SpriteLibrary::IsKnown(sprite))
        image->sprite = sprite;
}

void UIItemCallback::OnPointerEnter(const PointerEventData&) {
    if (enterCB)
        enterCB(thisObj.Get());
}
void UIItemCallback::OnPointerExit(const PointerEventData&) {
    if (exitCB)
        exitCB(thisObj.Get());
}
void UIItemCallback::OnPointerDown(const PointerEventData& e) {
    if (downCB)
        downCB(thisObj.Get(), e.pointerId);
}
void UIItemCallback::OnPointerUp(const PointerEventData& e) {
    if (upCB)
        upCB(thisObj.Get(), e.pointerId);
}

UIObject::UIObject(SceneObject* obj) : rootObj(obj) {
    Init();
}

SceneObject* UIObject::Child(const char* name) const {
    SceneObject* root = rootObj.Get();
    if (!root)
        return nullptr;
    // Direct children only, and the first match wins; a deeper object with the same name is not
    // found.
    for (Transform* child : root->transform().children()) {
        if (child->sceneObject().name == name)
            return &child->sceneObject();
    }
    return nullptr;
}

// Lookups happen here and nowhere else, so a child added or renamed later is not picked up until
// Init runs again.
void UIObject::Init() {
    SceneObject* root = rootObj.Get();
    if (!root)
        return;
    rootT = &root->transform();
    rectT = GetRectTransform(*root);
    imgRoot = root->GetComponent<Image>();
    if (SceneObject* img = Child("Image"))
        imgIcon = img->GetComponent<Image>();
    if (SceneObject* txt = Child("Text"))
        label = txt->GetComponent<Text>();
}

void UIObject::SetCallback(Callback enter, Callback exit, CallbackInputDependent down, CallbackInputDependent up) {
    SceneObject* root = rootObj.Get();
    if (!root)
        return;
    UIItemCallback* cb = root->GetComponent<UIItemCallback>();
    // An existing bridge is reused, so a second call replaces all four callbacks. Passing null for
    // one switches that event off.
    if (!cb)
        cb = root->AddComponent<UIItemCallback>();
    cb->SetEnterCallback(std::move(enter));
    cb->SetExitCallback(std::move(exit));
    cb->SetDownCallback(std::move(down));
    cb->SetUpCallback(std::move(up));
    itemCallback = cb;
}

// When the copy fails the result is a wrapper with an empty rootObj, which is what callers must
// test.
UIObject UIObject::Clone(SceneObject* srcObj, const std::string& name, Vector3 posOffset) {
    return UIObject(UI::Clone(srcObj, name, posOffset));
}

// The base is default-built and the root assigned here because a virtual call inside UIObject's
// constructor would reach only UIObject::Init and leave the button's own fields empty.
UIButton::UIButton(SceneObject* obj) {
    rootObj = obj;
    Init();
}

void UIButton::Init() {
    UIObject::Init();
    SceneObject* root = rootObj.Get();
    if (!root)
        return;
    button = root->GetComponent<Button>();
    // Yields null both when the child is missing and when it lacks the component, so a button may
    // be authored with any subset of these parts.
    auto text = [this](const char* n) -> Text* {
        SceneObject* c = Child(n);
        return c ? c->GetComponent<Text>() : nullptr;
    };
    auto image = [this](const char* n) -> Image* {
        SceneObject* c = Child(n);
        return c ? c->GetComponent<Image>() : nullptr;
    };
    labelAlt = text("TextAlt");
    labelAlt2 = text("TextAlt2");
    imgHoverHighlight = image("HoverHighlight");
    imgDisHighlight = image("DisableHighlight");
    imgHighlight = image("Highlight");
}

UIButton UIButton::Clone(SceneObject* srcObj, const std::string& name, Vector3 posOffset) {
    return UIButton(UI::Clone(srcObj, name, posOffset));
}

void UIButton::SetShown(const Ref<Image>& image, bool shown) {
    if (Image* i = image.Get())
        i->sceneObject().SetActive(shown);
}

void UIButton::SetActive(bool flag) {
    // Only the hover and disable highlights are reset; imgHighlight keeps its state, and hiding
    // the button touches none of them.
    if (flag) {
        SetShown(imgHoverHighlight, false);
        SetShown(imgDisHighlight, false);
    }
    if (SceneObject* root = rootObj.Get())
        root->SetActive(flag);
}

void Activate(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* obj = o.Get())
        obj->SetActive(on);
}

} // namespace vh
