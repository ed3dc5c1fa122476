// Frame cost of the windowed renderer on a busy scene: 2,000 primitives, 300 lines and 500 UI elements; and
// the same load in the game's look (BM_RenderLookFrame): 2,000 model parts of towers and creeps from the model
// kit, sky, fog, sun shadows, multisampling, point-light flashes, particles and 500 skinned UI elements.
// Reports the whole frame (world step, drawing, presenting, waiting for the GPU) as median and 95th
// percentile over 300 frames, and the CPU side of a frame: build_* is the renderer's own work before any
// draw is issued, cpu_* adds the submission up to the flush. Under Xvfb the GPU is Mesa's llvmpipe, which
// shades vertices inside the draw calls on this thread, so cpu_* there is mostly the software rasteriser.
#include "platform/World.h"
#include "platform/backend/WindowedApp.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Environment.h"
#include "platform/render/ParticleSystem.h"
#include "presentation/ModelKit.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFrames = 300;

// Nearest-rank percentile, with p from 0 to 1. The vector is a copy, so sorting leaves the
// caller's samples in frame order. With 300 samples, p = 0.5 picks index 150 and p = 0.95 picks
// index 284 (0.95 * 299 + 0.5 = 284.55, cut down). The vector must hold at least one value, since
// size() - 1 wraps round on an empty one.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void BuildScene(vh::World& world, vh::UiDrawList& ui) {
    using namespace vh;
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 40, -60});
    cam->transform().LookAt({0, 0, 0});
    cam->AddComponent<Camera>();
    world.CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(Quaternion::Euler(50, -30, 0));

    const PrimitiveType types[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder,
                                   PrimitiveType::Cone};
    std::vector<std::shared_ptr<Material>> materials;
    // Red rises from 0.2 to 0.9 while green falls from 0.9 to 0.2, so the eight materials differ
    // in colour.
    for (int i = 0; i < 8; ++i)
        materials.push_back(
            std::make_shared<Material>("M" + std::to_string(i), Color{0.2f + 0.1f * i, 0.9f - 0.1f * i, 0.5f, 1}));
    for (int i = 0; i < 2000; ++i) {
        SceneObject* o = world.CreateObject("Prop");
        // Fifty props to a row and forty rows, 2 apart, centred near the point the camera looks
        // at: x runs from -50 to 48 and z from -40 to 38.
        o->transform().SetPosition(
            {static_cast<float>(i % 50) * 2.0f - 50.0f, 0.5f, static_cast<float>(i / 50) * 2.0f - 40.0f});
        o->transform().SetRotation(Quaternion::Euler(0, static_cast<float>(i * 7 % 360), 0));
        auto* mr = o->AddComponent<MeshRenderer>();
        mr->SetPrimitive(types[i % 4]);
        // Since 4 divides 8, a material always meets the same shape: material 5 is only ever on
        // spheres. The 2,000 props therefore share eight pairs of shape and material, 250 props to
        // each.
        mr->SetSharedMaterial(materials[static_cast<size_t>(i % 8)]);
    }
    for (int i = 0; i < 300; ++i) {
        auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
        float x = static_cast<float>(i % 30) * 3.0f - 45.0f, z = static_cast<float>(i / 30) * 7.0f - 35.0f;
        // Four points make three stretches per line, 900 over the 300 lines.
        line->SetPositions({{x, 1.5f, z}, {x + 1.0f, 2.0f, z + 2.0f}, {x + 2.0f, 1.5f, z + 4.0f}, {x, 1.5f, z + 6.0f}});
        line->SetWidth(0.2f, 0.1f);
        line->SetColors(Color::yellow(), Color::red());
    }
    for (int i = 0; i < 400; ++i) {
        UiQuad q;
        q.rect = {static_cast<float>(i % 40) * 32.0f, static_cast<float>(i / 40) * 30.0f, 28.0f, 26.0f};
        q.color = Color{0.1f, 0.2f, 0.6f, 0.8f};
        // Every fifth quad is a partial radial fill, 80 of the 400, so both kinds of quad are in
        // the load.
        if (i % 5 == 0) {
            q.fill = UiFillMethod::Radial360;
            q.fillAmount = 0.7f;
        }
        ui.AddQuad(q);
    }
    for (int i = 0; i < 100; ++i) {
        UiText t;
        t.rect = {static_cast<float>(i % 10) * 128.0f, 400.0f + static_cast<float>(i / 10) * 30.0f, 120.0f, 28.0f};
        // The number makes each string different, so no two text elements are the same.
        t.text = "Wave " + std::to_string(i) + " 1234";
        t.fontSize = 16;
        t.color = Color::white();
        t.alignment = UiTextAnchor::MiddleCenter;
        ui.AddText(t);
    }
}

// 2,000 drawn parts: 250 towers of every family and tier (base, head, glow: three parts each, some with a
// barrel) and the rest creeps of every shape, on a ground slab, with flashes and particles.
void BuildLookScene(vh::World& world, vh::UiDrawList& ui) {
    using namespace vh;
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 40, -60});
    cam->transform().LookAt({0, 0, 0});
    cam->AddComponent<Camera>();
    world.CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(Quaternion::Euler(50, -30, 0));
    world.CreateObject("Environment")->AddComponent<Environment>();
    auto white = std::make_shared<Material>("Parts", Color::white());
    auto glow = std::make_shared<Material>("Glow", Color{0.4f, 0.3f, 0.1f, 1});
    glow->SetColor("_EmissionColor", Color{1, 0.6f, 0.2f, 1});
    int drawn = 0;
    // Places one mesh as an object of its own. A part that a model lacks comes as a null mesh and
    // is skipped without being counted, and once 2,000 are placed further calls do nothing, so
    // callers need not check either case.
    auto part = [&](std::shared_ptr<const Mesh> mesh, Vector3 at, const std::shared_ptr<Material>& m) {
        if (!mesh || drawn >= 2000)
            return;
        SceneObject* o = world.CreateObject("Part");
        o->transform().SetPosition(at);
        auto* mr = o->AddComponent<MeshRenderer>();
        mr->SetMesh(std::move(mesh));
        mr->SetSharedMaterial(m);
        ++drawn;
    };
    {
        // The ground is made without the part helper, so it comes on top of the 2,000 counted
        // parts.
        SceneObject* ground = world.CreateObject("Ground");
        ground->transform().SetLocalScale({12, 1, 10});
        auto* mr = ground->AddComponent<MeshRenderer>();
        mr->SetPrimitive(PrimitiveType::Plane);
        mr->SetSharedMaterial(std::make_shared<Material>("Grass", Color{0.38f, 0.56f, 0.29f, 1}));
    }
    for (int i = 0; i < 250; ++i) {
        // The family changes with each tower and the tier after every six: tower 23 is family 5 at
        // tier 4, and tower 24 starts again at family 0, tier 1. All 24 combinations appear about
        // ten times.
        const ModelKit::TowerParts& p = ModelKit::Tower(static_cast<_TowerLook>(i % 6), 1 + (i / 6) % 4);
        Vector3 at{static_cast<float>(i % 25) * 4.0f - 50.0f, 0, static_cast<float>(i / 25) * 4.0f - 40.0f};
        part(p.base, at, white);
        part(p.head, at + p.headPivot, white);
        // The parts have no parent object, so the offsets are added up here: the barrel's pivot is
        // relative to the head's, and the head's to the tower's foot.
        part(p.barrel, at + p.headPivot + p.barrelPivot, white);
        part(p.glow, at + p.headPivot, glow);
    }
    // The loop ends on the number of parts, not of creeps, so it needs at least one creep shape
    // that yields a mesh. Towers take at most 1,000 parts (250 times four), which leaves 1,000 or
    // more for creeps. The last creep may get its body without its glow when the limit falls
    // between the two.
    for (int i = 0; drawn < 2000; ++i) {
        const ModelKit::CreepParts& c = ModelKit::Creep(static_cast<_CreepLook>(i % 5));
        Vector3 at{static_cast<float>(i % 40) * 2.5f - 50.0f, c.hover, static_cast<float>(i / 40) * 2.0f - 2.0f};
        part(c.body, at, white);
        part(c.glow, at, glow);
    }
    for (int i = 0; i < 8; ++i) {
        auto* l = world.CreateObject("Flash")->AddComponent<Light>();
        l->type = LightType::Point;
        l->color = Color{1, 0.6f, 0.2f, 1};
        l->range = 5;
        l->transform().SetPosition({static_cast<float>(i) * 10.0f - 40.0f, 1, 0});
    }
    auto* ps = world.CreateObject("Sparks")->AddComponent<ParticleSystem>();
    ps->UseOwnRandom(3);
    // At 400 a second, each living half a second, about 200 particles are alive once emission has
    // run for 30 frames.
    ps->emissionRate = 400;
    ps->startLifetime = 0.5f;
    const char* sprites[] = {"Panel", "Button", "BarFrame", "BarFill", "Towers/Cannon", "ResourceGold"};
    for (int i = 0; i < 400; ++i) {
        UiQuad q;
        q.rect = {static_cast<float>(i % 40) * 32.0f, static_cast<float>(i / 40) * 30.0f, 28.0f, 26.0f};
        // Six sprites against a radial fill on every fifth quad: the two cycles share no factor,
        // so over 30 quads each sprite is drawn both whole and partly filled.
        q.sprite = sprites[i % 6];
        if (i % 5 == 0) {
            q.fill = UiFillMethod::Radial360;
            q.fillAmount = 0.7f;
        }
        ui.AddQuad(q);
    }
    for (int i = 0; i < 100; ++i) {
        UiText t;
        t.rect = {static_cast<float>(i % 10) * 128.0f, 400.0f + static_cast<float>(i / 10) * 30.0f, 120.0f, 28.0f};
        t.text = "Wave " + std::to_string(i) + " 1234";
        // Two sizes, so the same characters are needed both at 16 and at 28.
        t.fontSize = i % 2 ? 16 : 28;
        t.color = Color::white();
        t.alignment = UiTextAnchor::MiddleCenter;
        ui.AddText(t);
    }
}

// An empty DISPLAY counts as no display, the same as an unset one.
bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Shared body of both benchmarks; makeScene fills the world and the UI list once, before the
// warm-up, and the timed loop then only runs frames.
void RunFrames(benchmark::State& state, void (*makeScene)(vh::World&, vh::UiDrawList&)) {
    vh::World world;
    vh::AppOptions options;
    options.window.hidden = true;
    // With vsync on, a frame would wait for the screen's refresh and the timings would show that
    // wait instead of the work.
    options.window.vsync = false;
    options.audio = false;
    auto app = vh::WindowedApp::Open(world, options);
    if (app.IsError()) {
        state.SkipWithError(("no window: " + app.GetError().message).c_str());
        // After SkipWithError the loop body runs zero times, so nothing is timed.
        for (auto _ : state) {
        }
        return;
    }
    vh::UiDrawList ui;
    makeScene(world, ui);
    app.Value()->SetUiDrawList(&ui);
    // Warm up: meshes uploaded, glyphs packed.
    for (int i = 0; i < 5; ++i)
        app.Value()->RunFrame(1.0 / 60.0);
    // Drains the warm-up's GPU work, which would otherwise be charged to the first timed frame.
    app.Value()->renderer().WaitForGpu();

    std::vector<double> frame, cpu, build;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        app.Value()->RunFrame(1.0 / 60.0);
        // The wait belongs to the measured time: without it the clock would stop while the GPU may
        // still be drawing, and the rest would spill into the next frame.
        app.Value()->renderer().WaitForGpu();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The library takes the time from here, in seconds, so the bookkeeping below is not part
        // of it.
        state.SetIterationTime(ms / 1000.0);
        frame.push_back(ms);
        cpu.push_back(app.Value()->renderer().stats().cpuMilliseconds);
        build.push_back(app.Value()->renderer().stats().buildMilliseconds);
    }
    // Read after the loop, so the counts at the end describe the last frame, while the times cover
    // all of them.
    const vh::FrameStats& s = app.Value()->renderer().stats();
    state.counters["frame_median_ms"] = Percentile(frame, 0.5);
    state.counters["frame_p95_ms"] = Percentile(frame, 0.95);
    state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
    state.counters["cpu_p95_ms"] = Percentile(cpu, 0.95);
    state.counters["build_median_ms"] = Percentile(build, 0.5);
    state.counters["build_p95_ms"] = Percentile(build, 0.95);
    state.counters["meshes"] = s.meshInstances;
    state.counters["line_segments"] = s.lineSegments;
    state.counters["ui_commands"] = s.uiCommands;
    state.counters["draw_calls"] = s.drawCalls;
}
void BM_RenderFrame(benchmark::State& state) {
    RunFrames(state, BuildScene);
}
void BM_RenderLookFrame(benchmark::State& state) {
    RunFrames(state, BuildLookScene);
}
// UseManualTime makes the library use the times that RunFrames sets, and the fixed iteration count
// gives the percentiles exactly kFrames samples.
BENCHMARK(BM_RenderFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLookFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of BENCHMARK_MAIN so that the display is checked before any benchmark
// starts. A machine without one gets exit code 0, a skip and not a failure, whereas an unknown
// argument returns 1.
int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::printf("RenderBench: skipped, no display (DISPLAY is not set; run under Xvfb)\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
