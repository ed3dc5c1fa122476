/*
 * Shows short texts from a pool of reusable items. The static DisplayMessage and the game message
 * event both end in _DisplayMessage, which takes the first inactive item, sets its text and starts
 * its routine. The active flag is the busy mark: the fade-out at the routine's end switches the
 * object off and so returns the item to the pool.
 */
#include "ui/UIMessage.h"

#include "core/Kelvo.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UI.h"
#include "ui/UIMainControl.h"

namespace vh {

UIMsgItem::UIMsgItem(SceneObject* obj) : rootObj(obj) {
    Init();
}

void UIMsgItem::Init() {
    SceneObject* root = rootObj.Get();
    if (!root)
        return;
    rectT = GetRectTransform(*root);
    label = root->GetComponent<Text>();
    // The fades work on a group's alpha, so an object authored without one gets it here.
    CanvasGroup* g = root->GetComponent<CanvasGroup>();
    canvasG = g ? g : root->AddComponent<CanvasGroup>();
}

UIMsgItem UIMsgItem::Clone(SceneObject* srcObj, const std::string& name) {
    return UIMsgItem(UI::Clone(srcObj, name));
}

void UIMessage::Awake() {
    instance = this;
    transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
}

void UIMessage::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void UIMessage::OnEnable() {
    messageToken_ = Kelvo::onGameMessageE.Subscribe([this](const std::string& msg) { _DisplayMessage(msg); });
}

void UIMessage::OnDisable() {
    messageToken_.Reset();
}

void UIMessage::Start() {
    Prepare();
}

void UIMessage::Prepare() {
    if (prepared_ || !messageObj)
        return;
    // Set only once messageObj exists, so an earlier call can be repeated. The authored object is
    // the first item and 14 clones bring the pool to 15.
    prepared_ = true;
    msgList.emplace_back(messageObj.Get());
    for (int i = 1; i < 15; ++i)
        msgList.push_back(UIMsgItem::Clone(messageObj.Get(), "TextMessage" + std::to_string(i + 1)));
    for (UIMsgItem& item : msgList) {
        if (SceneObject* o = item.rootObj.Get())
            o->SetActive(false);
    }
}

void UIMessage::DisplayMessage(const std::string& msg) {
    if (instance)
        instance->_DisplayMessage(msg);
}

void UIMessage::_DisplayMessage(const std::string& msg) {
    // A message raised before the first frame still shows.
    Prepare();
    if (msgList.empty())
        return;
    // The list's size stands for "none free"; in that case the pool grows by one and the same
    // index then names the new item.
    size_t index = msgList.size();
    for (size_t i = 0; i < msgList.size(); ++i) {
        SceneObject* o = msgList[i].rootObj.Get();
        if (o && !o->activeSelf()) {
            index = i;
            break;
        }
    }
    if (index == msgList.size())
        msgList.push_back(UIMsgItem::Clone(messageObj.Get(), "TextMessage" + std::to_string(msgList.size() + 1)));
    if (Text* label = msgList[index].label.Get())
        label->text = msg;
    // Marked busy at once, so a second message in the same frame takes another item.
    if (SceneObject* o = msgList[index].rootObj.Get())
        o->SetActive(true);
    StartRoutine(DisplayItemRoutine(index));
}

Routine UIMessage::DisplayItemRoutine(size_t index) {
    // A copy, not a reference: the list may grow during the waits below and move its elements.
    UIMsgItem item = msgList[index];
    SceneObject* obj = item.rootObj.Get();
    if (!obj)
        co_return;
    obj->transform().SetAsFirstSibling();
    UIMainControl::FadeIn(item.canvasG.Get(), 0.1f, obj);
    StartRoutine(ScaleRoutine(&obj->transform(), scale, scaleZoomed, 0.1f));
    // The item swells for 0.1 s, shrinks back within the 0.8 s wait and fades for 1 s, so it is
    // busy for about 1.9 s.
    co_await WaitRealSeconds(0.1f);
    StartRoutine(ScaleRoutine(&obj->transform(), scaleZoomed, scale, 0.25f));
    co_await WaitRealSeconds(0.8f);
    UIMainControl::FadeOut(item.canvasG.Get(), 1.0f, item.rootObj.Get());
}

Routine UIMessage::ScaleRoutine(Ref<Transform> target, Vector3 from, Vector3 to, float duration) {
    const float rate = 1.0f / duration;
    float progress = 0.0f;
    while (progress < 1.0f) {
        if (Transform* t = target.Get())
            t->SetLocalScale(from + (to - from) * progress);
        co_await NextFrame();
        progress += world().time.unscaledDeltaTime * rate;
    }
}

} // namespace vh
