// The browser page's read-only window into the running game: the scenario queries by name (the same ones a
// script reads) and where a point of the scene shows on the canvas. The page's test uses them to find what
// to touch and to read back what the game shows; nothing here changes the game.
#ifdef __EMSCRIPTEN__
#include "core/ScenarioRegistry.h"
#include "platform/World.h"
#include "platform/render/Camera.h"

#include <emscripten.h>
#include <string>

namespace {

std::string& Answer() {
    static std::string text;
    return text;
}

const char* Reply(const vh::Json& j) {
    Answer() = j.dump();
    return Answer().c_str();
}

} // namespace

// {"result": ...} or {"error": "..."}; `args` is a JSON array. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vh_page_query(const char* name, const char* args) {
    vh::Json parsed = vh::Json::parse(args ? args : "[]", nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return Reply({{"error", std::string("query ") + name + ": the arguments are not a JSON array"}});
    const vh::ScenarioRegistry::Entry* entry =
        vh::ScenarioRegistry::Default().Find(name, vh::ScenarioRegistry::Kind::Query);
    if (!entry)
        return Reply({{"error", std::string("no query named ") + name}});
    if (!vh::World::Current())
        return Reply({{"error", "no world is running"}});
    auto result = entry->fn(parsed);
    if (result.IsError())
        return Reply({{"error", std::string(name) + ": " + result.GetError().message}});
    return Reply({{"result", result.Value()}});
}

// A point of the scene on the canvas in drawing-buffer pixels, counted from the bottom left.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vh_page_screen_point(float x, float y, float z) {
    vh::World* world = vh::World::Current();
    vh::Camera* camera = world ? vh::Camera::main(*world) : nullptr;
    if (!camera)
        return Reply({{"error", "no main camera"}});
    vh::Vector3 p = camera->WorldToScreenPoint({x, y, z});
    return Reply({{"result", vh::Json::array({p.x, p.y})}});
}
#endif
