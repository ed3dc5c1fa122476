// Feeds arbitrary bytes to the content loader as a scene and as a prefab document, then copies and wakes
// whatever loaded. A fault must come back as an error, never as a crash, a leak or undefined behaviour.
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/ContentTestTypes.h"
#include "platform/assets/Resources.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

vh::ContentRegistry& Registry() {
    static vh::ContentRegistry registry;
    return registry;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::test::RegisterTestTypes(Registry());
    vh::Log::SetConsoleEnabled(false);
    return 0;
}

namespace {

// One input's work; everything it makes lives in its own world.
void LoadAndPlay(std::string_view text) {
    auto document = vh::ParseContent(text, "fuzz.json");
    if (document.IsError())
        return;
    // A lone object reads as a prefab root: wrap it so the object tree is what gets exercised.
    vh::Json& doc = document.Value();
    if (doc.is_object() && !doc.contains("objects"))
        doc = vh::Json{{"objects", vh::Json::array({doc})}};
    vh::World world;
    // Prefab references resolve against the test fixtures, so nesting and references are reached too.
    vh::Resources& resources =
        vh::Resources::Install(world, Registry(), std::filesystem::path(VH_SOURCE_DIR) / "tests/data/content");
    vh::Scene& scene = world.CreateHiddenScene("Fuzz");
    auto built = resources.BuildScene(document.Value(), "fuzz.json", scene);
    if (!built.IsError()) {
        world.ListScene(scene);
        for (vh::SceneObject* root : built.Value())
            world.Wake(*root);
        for (vh::SceneObject* root : built.Value())
            vh::Instantiate(*root);
        world.RunFrames(2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadAndPlay(std::string_view(reinterpret_cast<const char*>(data), size));
    // The test components record their lifecycle calls in a list that outlives the world; emptying it
    // (storage and all) leaves nothing of this input behind, so every allocation that survives an input is
    // a real leak and the leak check stays on.
    std::vector<std::string>().swap(vh::test::ProbeEvents());
    return 0;
}
