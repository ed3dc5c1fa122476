/*
 * Looks up widgets by name under a panel and gives the menu controllers null-tolerant ways to
 * change them. A controller makes one WidgetFinder, asks for its widgets, then calls Report once
 * at the end. A failed lookup returns null or binds nothing, and the setters here ignore null, so
 * a panel with a missing widget still works in part.
 */
#include "meta/MetaUi.h"

#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace vh {

// Never tests root itself. A child's whole subtree comes before its next sibling, so of two equal
// names the one nested in an earlier child wins.
SceneObject* FindDeep(SceneObject& root, std::string_view name) {
    for (Transform* child : root.transform().children()) {
        SceneObject& object = child->sceneObject();
        if (object.name == name)
            return &object;
        if (SceneObject* found = FindDeep(object, name))
            return found;
    }
    return nullptr;
}

SceneObject* WidgetFinder::Object(std::string_view name) {
    SceneObject* found = FindDeep(root_, name);
    if (!found)
        missing_.emplace_back(name);
    return found;
}

Text* WidgetFinder::TextOf(std::string_view name) {
    SceneObject* found = FindDeep(root_, name);
    Text* text = found ? found->GetComponent<Text>() : nullptr;
    if (!text)
        missing_.push_back(std::string(name) + " (a Text)");
    return text;
}

void WidgetFinder::Button(std::string_view name, std::function<void()> onClick, std::vector<EventToken>& tokens) {
    SceneObject* found = FindDeep(root_, name);
    // Needs the vh:: prefix, since inside this class Button means the method.
    vh::Button* button = found ? found->GetComponent<vh::Button>() : nullptr;
    if (!button) {
        missing_.push_back(std::string(name) + " (a Button)");
        return;
    }
    tokens.push_back(button->onClick.Subscribe(std::move(onClick)));
}

bool WidgetFinder::Report() const {
    if (missing_.empty())
        return true;
    std::string list;
    for (const std::string& name : missing_)
        list += (list.empty() ? "" : ", ") + name;
    Log::Error(owner_.GetName() + ": the panel lacks " + list, &owner_);
    return false;
}

void SetShown(SceneObject* object, bool shown) {
    if (object && object->activeSelf() != shown)
        object->SetActive(shown);
}

bool IsShown(const SceneObject* object) {
    // Asks about the whole parent chain, while SetShown compares the object's own flag: an object
    // switched on under a hidden parent is not shown.
    return object && object->activeInHierarchy();
}

void SetText(Text* text, std::string value) {
    if (text)
        text->text = std::move(value);
}

void Warn(const ErrorOr<void>& result) {
    if (result.IsError())
        Log::Warning(result.GetError().message);
}

} // namespace vh
