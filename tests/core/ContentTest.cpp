// The game's own content loads with the game's types and keeps the content rules.
#include "core/ContentRules.h"
#include "core/GameTypes.h"
#include "platform/World.h"
#include "platform/assets/ContentCheck.h"
#include "platform/assets/Resources.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vh {
namespace {

// Holds the shipped content to the full check and then shows that authored JSON fields arrive in
// live engine components. The first test joins all refusals and missing scenes into its failure
// message, so one run names each of them. The second builds a scene from inline JSON through
// Resources, wakes the object and reads the values back.
TEST(GameContentTest, EveryShippedFileLoadsAndKeepsTheRules) {
    ContentCheckReport report = CheckGameContent(std::filesystem::path(VH_SOURCE_DIR) / "content");
    // Without this, a wrong path that yields no files could pass, as it would yield no refusals
    // either.
    EXPECT_GT(report.files, 0);
    std::string faults;
    for (const std::string& f : report.refused)
        faults += f + "\n";
    EXPECT_TRUE(report.refused.empty()) << faults;
    std::string missing;
    for (const std::string& name : report.missingScenes)
        missing += name + "\n";
    EXPECT_TRUE(report.missingScenes.empty()) << "level scenes the campaign goes to:\n" << missing;
    EXPECT_TRUE(report.ok());
}

} // namespace
} // namespace vh

namespace vh {
namespace {

TEST(GameContentTest, EngineComponentsAreAuthoredThroughTheirFields) {
    GameContentRegistry();
    World world;
    // Resources must be installed in the world before Resources::Get can build a scene from the
    // document.
    Resources::Install(world, GameContentRegistry(), std::filesystem::path(VH_SOURCE_DIR) / "content");
    Scene& scene = world.CreateScene("Authored");
    Json doc = Json::parse(R"({"objects": [{"name": "ball", "layer": 31, "components": [
        {"component": "MeshRenderer", "primitive": "Sphere", "color": [1, 0, 0]},
        {"component": "SphereCollider", "radius": 2.5, "isTrigger": true, "center": [0, 1, 0]}]}]})");
    auto built = Resources::Get(world).BuildScene(doc, "inline", scene);
    ASSERT_FALSE(built.IsError()) << built.GetError().message;
    SceneObject* ball = built.Value().at(0);
    world.Wake(*ball);
    auto* mesh = ball->GetComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->primitive(), PrimitiveType::Sphere);
    // The authored colour has three numbers; the missing alpha is expected to come out as 1.
    EXPECT_TRUE(mesh->DrawColor() == Color(1, 0, 0, 1));
    auto* collider = ball->GetComponent<SphereCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_FLOAT_EQ(collider->radius(), 2.5f);
    EXPECT_TRUE(collider->isTrigger());
    // The centre at y = 1 and the radius of 2.5 put the top of the sphere at 3.5, so a point at
    // 3.4 is inside. With the centre left at the origin the point would be outside.
    EXPECT_TRUE(collider->OverlapsSphere({0, 3.4f, 0}, 0.0f)) << "the authored centre and radius are in the world";
}

} // namespace
} // namespace vh
