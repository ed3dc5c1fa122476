/*
 * Builds two small scenes from primitives, one interactive and one a still picture. BuildTestLevel
 * ends by handing its camera and particle system to a TestLevelControl, which then moves and fires
 * them from the player's input each frame. BuildRenderCheck places its objects at the positions
 * held in a RenderCheckLayout, lets FillRenderCheckUi add the screen rectangles, and returns the
 * layout so the caller knows where everything should appear.
 */
#include "presentation/DemoScenes.h"

#include "platform/Input.h"
#include "platform/World.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <memory>

namespace vh::DemoScenes {

namespace {

// Pans and zooms the test level's camera and bursts cubes under a click.
class TestLevelControl : public Component {
public:
    // Both references are filled in after the component is added; until the camera is set, Update
    // does nothing.
    Ref<Transform> camera;
    Ref<ParticleSystem> burst;

    void Update() override {
        Transform* cam = camera.Get();
        if (!cam)
            return;
        Input& in = world().input;
        // Unscaled time keeps the camera moving at its usual speed when game time is slowed or
        // paused.
        float dt = world().time.unscaledDeltaTime;
        // The axes and the WASD keys add into one vector along the world's x and z, so panning
        // ignores the camera's tilt and keeps its height.
        Vector3 move{in.GetAxisRaw("Horizontal"), 0.0f, in.GetAxisRaw("Vertical")};
        if (in.GetKey(KeyCode::W))
            move.z += 1;
        if (in.GetKey(KeyCode::S))
            move.z -= 1;
        if (in.GetKey(KeyCode::D))
            move.x += 1;
        if (in.GetKey(KeyCode::A))
            move.x -= 1;
        cam->SetPosition(cam->position() + move * (8.0f * dt));
        float zoom = in.GetAxisRaw("Mouse ScrollWheel");
        // The wheel value is already an amount for this frame, so it is not multiplied by the
        // frame time.
        if (zoom != 0.0f)
            cam->SetPosition(cam->position() + cam->forward() * zoom);

        if (in.GetMouseButtonDown(0)) {
            Camera* c = Camera::main(world());
            RaycastHit hit;
            // In the test level only the cubes are given a collider, so a click on the ground, the
            // tower or the orb takes the same branch as a click on the sky and just plays the
            // click sound.
            if (c && Physics::Get(world()).Raycast(c->ScreenPointToRay(in.mousePosition()), hit)) {
                if (ParticleSystem* ps = burst.Get()) {
                    ps->transform().SetPosition(hit.point);
                    ps->Emit(40);
                }
                // Each cube is built with a material of its own, so the new colour stays on the
                // cube that was hit.
                if (auto* mr = hit.collider->GetComponent<MeshRenderer>())
                    mr->material().SetColor(Color{world().random.Value(), world().random.Value(), 0.3f, 1.0f});
                AudioSystem::Of(world()).package().PlayAt(world(), "explosion", hit.point);
            } else {
                AudioSystem::Of(world()).package().PlayAt(world(), "click", Vector3::zero());
            }
        }
    }
};

SceneObject* MakeCamera(World& world, Vector3 position, Vector3 lookAt, Color background) {
    SceneObject* o = world.CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->transform().SetPosition(position);
    o->transform().LookAt(lookAt);
    auto* cam = o->AddComponent<Camera>();
    cam->backgroundColor = background;
    // The listener rides on the camera, so a sound played at a hit point is heard from where the
    // player looks.
    o->AddComponent<AudioListener>();
    return o;
}

MeshRenderer* MakePrimitive(World& world, const char* name, PrimitiveType type, Vector3 position, Vector3 scale,
                            std::shared_ptr<Material> material) {
    SceneObject* o = world.CreateObject(name);
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(scale);
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->SetPrimitive(type);
    // Set as shared, so one material can serve several primitives, as it does for the base and top
    // of the tower.
    mr->SetSharedMaterial(std::move(material));
    return mr;
}

} // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Nothing ties a name to its builder: a new scene needs an entry here as well as a
// function.
const std::vector<std::string_view>& Names() {
    static const std::vector<std::string_view> names = {"TestLevel", "RenderCheck"};
    return names;
}

// The match is exact, including case: "testlevel" is not found.
bool Exists(std::string_view name) {
    const auto& n = Names();
    return std::find(n.begin(), n.end(), name) != n.end();
}

void BuildTestLevel(World& world) {
    SceneObject* camera = MakeCamera(world, {0, 11, -14}, {0, 0, 0}, Color{0.45f, 0.62f, 0.85f, 1});
    SceneObject* sun = world.CreateObject("Directional Light");
    sun->transform().SetRotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>()->intensity = 1.0f;

    auto ground = std::make_shared<Material>("Ground", Color{0.35f, 0.55f, 0.3f, 1});
    MakePrimitive(world, "Ground", PrimitiveType::Plane, {0, 0, 0}, {2, 1, 2}, ground);

    const struct {
        Vector3 position;
        Color color;
    } cubes[] = {
        {{-4, 0.5f, 2}, {0.8f, 0.25f, 0.2f, 1}}, {{-1, 0.5f, -1}, {0.9f, 0.8f, 0.3f, 1}},
        {{2, 0.5f, 3}, {0.3f, 0.45f, 0.9f, 1}},  {{5, 0.5f, 0}, {0.7f, 0.4f, 0.8f, 1}},
        {{1, 1.0f, -4}, {0.9f, 0.9f, 0.9f, 1}},
    };
    int i = 0;
    for (const auto& c : cubes) {
        // The increment comes first, so the names run from "Cube 1" to "Cube 5" and the size test
        // below picks the last entry. That cube is 2 units high and centred at 1.0, the others 1
        // high and centred at 0.5, so all of them rest on the ground at height 0.
        std::string name = "Cube " + std::to_string(++i);
        auto* mr = MakePrimitive(world, name.c_str(), PrimitiveType::Cube, c.position,
                                 i == 5 ? Vector3{2, 2, 2} : Vector3::one(), std::make_shared<Material>(name, c.color));
        // Needed for the click's raycast to find the cube.
        mr->sceneObject().AddComponent<BoxCollider>();
    }
    auto tower = std::make_shared<Material>("Tower", Color{0.6f, 0.6f, 0.65f, 1});
    MakePrimitive(world, "Tower Base", PrimitiveType::Cylinder, {-5, 1, -3}, {1.2f, 1, 1.2f}, tower);
    MakePrimitive(world, "Tower Top", PrimitiveType::Cone, {-5, 2.5f, -3}, {1.4f, 1, 1.4f}, tower);
    MakePrimitive(world, "Orb", PrimitiveType::Sphere, {4, 1.5f, -3}, {1.5f, 1.5f, 1.5f},
                  std::make_shared<Material>("Orb", Color{0.2f, 0.8f, 0.8f, 1}));

    SceneObject* route = world.CreateObject("Route");
    auto* line = route->AddComponent<LineRenderer>();
    // Drawn 0.05 above the ground plane, since at the same height the two surfaces would flicker
    // through each other.
    line->SetPositions({{-9, 0.05f, -6}, {-3, 0.05f, -6}, {-3, 0.05f, 6}, {3, 0.05f, 6}, {3, 0.05f, -8}});
    line->SetWidth(0.3f, 0.3f);
    line->SetColors(Color{1, 0.9f, 0.2f, 0.9f}, Color{1, 0.3f, 0.1f, 0.9f});

    SceneObject* fx = world.CreateObject("Burst");
    // Woken at once by AddComponent, so it has started playing: it only bursts on clicks.
    auto* burst = fx->AddComponent<ParticleSystem>();
    burst->Stop();
    burst->startLifetime = 0.8f;
    burst->startSpeed = 4.0f;
    burst->startSize = 0.3f;
    burst->shapeAngle = 180.0f;
    burst->gravityModifier = 0.5f;
    burst->startColor = Color{1, 0.7f, 0.2f, 1};
    // The end colour has zero alpha, so the particles fade out instead of vanishing at the end of
    // their 0.8 seconds.
    burst->colorOverLifetime = true;
    burst->colorOverLifetimeEnd = Color{1, 0.2f, 0.1f, 0};

    auto* control = world.CreateObject("Test Level")->AddComponent<TestLevelControl>();
    control->camera = &camera->transform();
    control->burst = burst;
}

// Clears the list before adding to it, so it can be called again after each resize without
// doubling the texts. Both rectangles are fractions of the screen: at 1280 by 720 the title starts
// at x 64 and is 640 wide. Only title and button are written; the layout's world positions stay as
// they were.
void FillRenderCheckUi(UiDrawList& ui, RenderCheckLayout& layout, int screenWidth, int screenHeight) {
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    ui.Clear();
    layout.title = {w * 0.05f, h * 0.78f, w * 0.5f, h * 0.16f};
    UiText title;
    title.rect = layout.title;
    title.text = "VORNHALD";
    // The floor of 8 keeps the text from shrinking away on a very small screen: a height of 50
    // would otherwise give a size of 6.
    title.fontSize = std::max(8, static_cast<int>(h * 0.12f));
    title.color = Color::white();
    title.alignment = UiTextAnchor::MiddleLeft;
    ui.AddText(title);

    layout.button = {w * 0.62f, h * 0.06f, w * 0.32f, h * 0.16f};
    UiQuad button;
    button.rect = layout.button;
    button.color = Color{0.15f, 0.3f, 0.85f, 1};
    ui.AddQuad(button);
    UiText label;
    label.rect = layout.button;
    label.text = "Play";
    label.fontSize = std::max(8, static_cast<int>(h * 0.09f));
    label.color = Color::white();
    label.alignment = UiTextAnchor::MiddleCenter;
    ui.AddText(label);
}

// The world positions come from the defaults of RenderCheckLayout, so moving an object means
// changing it there, and the returned layout follows.
RenderCheckLayout BuildRenderCheck(World& world, UiDrawList& ui, int screenWidth, int screenHeight) {
    RenderCheckLayout layout;
    world.input.screenWidth = screenWidth;
    world.input.screenHeight = screenHeight;
    MakeCamera(world, {0, 0, -10}, {0, 0, 0}, Color{0.1f, 0.1f, 0.12f, 1});
    SceneObject* sun = world.CreateObject("Directional Light");
    sun->transform().SetRotation(Quaternion::Euler(25, 20, 0));

    auto* cube = MakePrimitive(world, "Cube", PrimitiveType::Cube, layout.cubeCenter, {2, 2, 2},
                               std::make_shared<Material>("Red", Color{0.9f, 0.1f, 0.1f, 1}));
    cube->transform().SetRotation(Quaternion::Euler(15, 30, 0));
    sun->AddComponent<Light>();

    auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
    line->SetPositions({layout.lineStart, layout.lineEnd});
    line->SetWidth(0.4f, 0.4f);
    line->SetColors(Color::green(), Color::green());

    SceneObject* fx = world.CreateObject("Burst");
    fx->transform().SetPosition(layout.burstCenter);
    auto* burst = fx->AddComponent<ParticleSystem>();
    burst->Stop();
    // With no start speed and a life of ten seconds the particles stay around burstCenter, so the
    // picture holds still while it is checked.
    burst->startSpeed = 0.0f;
    burst->shapeRadius = 1.0f;
    burst->startSize = 0.5f;
    burst->startLifetime = 10.0f;
    burst->startColor = Color{1.0f, 0.9f, 0.1f, 1};
    // Emitted after the settings above, because a particle takes its start values when it is born.
    burst->Emit(60);

    FillRenderCheckUi(ui, layout, screenWidth, screenHeight);
    return layout;
}

} // namespace vh::DemoScenes
