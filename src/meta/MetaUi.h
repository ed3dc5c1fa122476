// Small helpers the menu controllers share: widgets found by name under a panel, buttons bound to handlers,
// texts written, objects shown and hidden, and the scene change through the loading screen.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/Event.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class Component;
class SceneObject;
class Text;
class World;

// The first object called `name` under `root` (depth first, inactive ones included), or null.
SceneObject* FindDeep(SceneObject& root, std::string_view name);

// Finds the controller's widgets and remembers the names it could not find, so the controller reports
// them all at once as a content fault instead of failing on the first.
class WidgetFinder {
public:
    WidgetFinder(Component& owner, SceneObject& root) : owner_(owner), root_(root) {}
    SceneObject* Object(std::string_view name);
    Text* TextOf(std::string_view name);
    // Binds a Button called `name`; the token lives in `tokens`.
    void Button(std::string_view name, std::function<void()> onClick, std::vector<EventToken>& tokens);
    // Logs one content error naming every missing widget; true when nothing was missing.
    bool Report() const;

private:
    Component& owner_;
    SceneObject& root_;
    std::vector<std::string> missing_;
};

void SetShown(SceneObject* object, bool shown);
bool IsShown(const SceneObject* object);
void SetText(Text* text, std::string value);
// A save that failed is logged; the menus go on with what they show.
void Warn(const ErrorOr<void>& result);

} // namespace vh
