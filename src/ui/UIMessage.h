// The on-screen message list: short texts for the player ("Insufficient Resource") that pop in, swell a
// little, wait and fade, all on real time so they also play while the game is paused.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector3.h"

#include <string>
#include <vector>

namespace vh {

class CanvasGroup;
class RectTransform;
class SceneObject;
class Text;

struct UIMsgItem {
    Ref<SceneObject> rootObj;
    Ref<RectTransform> rectT;
    Ref<Text> label;
    Ref<CanvasGroup> canvasG;

    UIMsgItem() = default;
    explicit UIMsgItem(SceneObject* obj);
    virtual ~UIMsgItem() = default;
    virtual void Init();
    static UIMsgItem Clone(SceneObject* srcObj, const std::string& name = "");
};

class UIMessage : public Component {
public:
    Ref<SceneObject> messageObj;
    std::vector<UIMsgItem> msgList;
    static inline UIMessage* instance = nullptr;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Vector3 scaleZoomed{1.25f, 1.25f, 1.25f};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    static void DisplayMessage(const std::string& msg);
    void _DisplayMessage(const std::string& msg);

private:
    void Prepare();
    Routine DisplayItemRoutine(size_t index);
    Routine ScaleRoutine(Ref<Transform> target, Vector3 from, Vector3 to, float duration);

    EventToken messageToken_;
    bool prepared_ = false;
};

} // namespace vh
