/*
 * Dresses a level in scenery worked out from the routes, platforms and towers already in the
 * world, then keeps the build grid in step with the player's building. Start runs the work once:
 * Gather fills routes_, pads_ and the min_/max_ bounds, and the five Build methods after it read
 * them, so it has to come first. DistanceToRoute and DistanceToPad tie the results together: the
 * terrain flattens and the props hold back around the same roads and pads. BuildPads leaves its
 * grids hidden in grids_, and LateUpdate switches them on and off from then on.
 */
#include "presentation/LevelScenery.h"

#include "building/BuildManager.h"
#include "building/PlatformTD.h"
#include "platform/Mathf.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "units/UnitTower.h"
#include "waves/PathTD.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

namespace MB = MeshBuilder;

constexpr Color kGrass{0.38f, 0.56f, 0.29f};
constexpr Color kDryGrass{0.53f, 0.57f, 0.33f};
constexpr Color kEarth{0.72f, 0.58f, 0.40f};
constexpr Color kEdgeStone{0.55f, 0.50f, 0.45f};
constexpr Color kSlateTop{0.58f, 0.60f, 0.64f};
constexpr Color kSlateSide{0.40f, 0.42f, 0.46f};
constexpr Color kGridCyan{0.3f, 0.9f, 1.0f};

// Repeatable pseudo-random value in [0, 1] for a lattice point. It keeps no state, so neighbouring
// cells that ask for the same corner get the same value and Noise joins up without seams.
float Hash(int x, int z, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products are fine
    // here; the same sums in int could overflow.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smooth value noise in [0, 1].
float Noise(float x, float z, uint32_t seed) {
    // floor, not a plain cast, which rounds toward zero: x = -0.3 gives cell -1 and tx = 0.7,
    // where a cast would give cell 0 and tx = -0.3, outside the blend's range.
    int x0 = static_cast<int>(std::floor(x)), z0 = static_cast<int>(std::floor(z));
    float tx = x - static_cast<float>(x0), tz = z - static_cast<float>(z0);
    // The fade has zero slope at 0 and 1, so the surface shows no crease where two cells meet.
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    float a = Hash(x0, z0, seed) + (Hash(x0 + 1, z0, seed) - Hash(x0, z0, seed)) * tx;
    float b = Hash(x0, z0 + 1, seed) + (Hash(x0 + 1, z0 + 1, seed) - Hash(x0, z0 + 1, seed)) * tx;
    return a + (b - a) * tz;
}

// Eased step from 0 at e0 to 1 at e1, flat outside them. The two edges must differ, since their
// difference is the divisor. Smooth(1, 7, 4) has t = 0.5 and returns 0.5.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Distance in x/z only. Clamping t makes a point beyond either end measure to that end, and a
// segment of no length falls back to its start point.
float SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
    float dx = b.x - a.x, dz = b.z - a.z;
    // This is the squared length; dividing the dot product by it gives the fraction along the
    // segment directly, with no square root.
    float len = dx * dx + dz * dz;
    float t = len > 1e-8f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len, 0.0f, 1.0f) : 0.0f;
    float cx = a.x + dx * t - p.x, cz = a.z + dz * t - p.z;
    return std::sqrt(cx * cx + cz * cz);
}

// The material stays white because the tints are given per part, through the colours passed when
// the mesh is put together.
std::shared_ptr<Material> Plain(const char* name, float rim = 0.15f, float detail = 0.0f) {
    auto m = std::make_shared<Material>(name, Color::white());
    m->SetFloat("_Rim", rim);
    m->SetFloat("_Detail", detail);
    return m;
}

// Halves the base colour and puts the full colour into emission; alpha affects only the base
// colour.
std::shared_ptr<Material> Glow(const char* name, Color c, float alpha = 1.0f) {
    auto m = std::make_shared<Material>(name, Color{c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, alpha});
    m->SetColor("_EmissionColor", c);
    m->SetFloat("_Rim", 0.0f);
    return m;
}

// Takes the mesh by value and moves it into a shared const one, so callers hand theirs over with
// std::move and must not use it afterwards.
SceneObject* MeshObject(World& w, const char* name, Transform* parent, Mesh mesh, std::shared_ptr<Material> mat) {
    SceneObject* o = w.CreateObject(name, parent);
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->SetMesh(std::make_shared<const Mesh>(std::move(mesh)));
    mr->SetSharedMaterial(std::move(mat));
    return o;
}

// Spins and bobs the destination crystal and pulses the portal.
class LandmarkMotion : public Component {
public:
    // Degrees per second around y; 35 makes a full turn in about 10.3 seconds. Zero leaves the
    // object's rotation untouched.
    float spin = 0.0f;
    // Height of the swing to each side of rest, in local units.
    float bob = 0.0f;
    Vector3 rest;
    // The resting place is read once, so the object has to be positioned before this runs; later
    // moves would be overwritten by Update.
    void Start() override { rest = transform().localPosition(); }
    void Update() override {
        // Position and angle come from the absolute time instead of summed steps, so they cannot
        // drift. The factor 1.6 below gives a bob of about 3.9 seconds.
        float t = static_cast<float>(world().time.timeD);
        transform().SetLocalPosition(rest + Vector3{0, bob * std::sin(t * 1.6f), 0});
        if (spin != 0.0f)
            transform().SetLocalRotation(Quaternion::Euler(0, t * spin, 0));
    }
};

} // namespace

void LevelScenery::Start() {
    if (built_)
        return;
    built_ = true;
    Gather();
    BuildTerrain();
    BuildRoads();
    BuildPads();
    BuildLandmarks();
    BuildProps();
}

// Collects pads first, because the route loop asks DistanceToPad which points to drop, then grows
// the bounds over everything found.
void LevelScenery::Gather() {
    World& w = world();
    for (PlatformTD* platform : w.FindObjectsOfType<PlatformTD>()) {
        const Transform& t = platform->transform();
        Vector3 s = t.lossyScale();
        // The half extents treat a platform as one unit wide at scale 1, so scale 10 gives 5. fabs
        // keeps a mirrored, negative scale from producing a negative size.
        pads_.push_back({t.position(), std::fabs(s.x) * 0.5f, std::fabs(s.z) * 0.5f, t.position().y});
    }
    for (PathTD* path : w.FindObjectsOfType<PathTD>()) {
        std::vector<Vector3> pts;
        for (int i = 0; i < path->GetPathWPCount(); ++i) {
            for (Vector3 p : path->GetWPSectionPath(i)) {
                // Across a walkable pad the creeps' way is the towers' to shape; the road stops at its edges.
                if (DistanceToPad(p) <= 0.0f)
                    continue;
                // Skips a point that repeats the one before it, such as a shared end of two
                // sections, so that no segment has zero length.
                if (pts.empty() || Vector3::Distance(pts.back(), p) > 1e-3f)
                    pts.push_back(p);
            }
        }
        // A single point makes no road, and BuildLandmarks reads r[0] and r[1] to face the portal,
        // so every stored route has at least two points.
        if (pts.size() >= 2)
            routes_.push_back(std::move(pts));
    }
    // The first point replaces the bounds instead of widening them; otherwise the default corner
    // values would be drawn into the area.
    bool any = false;
    auto grow = [&](Vector3 p) {
        min_ = any ? Vector3::Min(min_, p) : p;
        max_ = any ? Vector3::Max(max_, p) : p;
        any = true;
    };
    for (const auto& r : routes_)
        for (Vector3 p : r)
            grow(p);
    for (const Pad& p : pads_) {
        grow(p.center - Vector3{p.halfX, 0, p.halfZ});
        grow(p.center + Vector3{p.halfX, 0, p.halfZ});
    }
    for (UnitTower* t : w.FindObjectsOfType<UnitTower>())
        grow(t->transform().position());
    // With no routes, pads or towers the terrain is centred on this object.
    if (!any)
        min_ = max_ = transform().position();
    min_ = min_ - Vector3{margin, 0, margin};
    max_ = max_ + Vector3{margin, 0, margin};
}

// Measured to the centre line, so callers add or subtract half the road width themselves. With no
// routes the result stays at 1e9, which reads as far away.
float LevelScenery::DistanceToRoute(Vector3 p) const {
    float best = 1e9f;
    for (const auto& r : routes_)
        for (size_t i = 0; i + 1 < r.size(); ++i)
            best = std::min(best, SegmentDistance(p, r[i], r[i + 1]));
    return best;
}

// Distance in x/z to the nearest pad rectangle, its sides parallel to the world axes, and 0
// anywhere inside. For half extents of 5 around the origin, the point (8, 9) has dx = 3 and dz =
// 4, so 5.
float LevelScenery::DistanceToPad(Vector3 p) const {
    float best = 1e9f;
    for (const Pad& pad : pads_) {
        float dx = std::max(std::fabs(p.x - pad.center.x) - pad.halfX, 0.0f);
        float dz = std::max(std::fabs(p.z - pad.center.z) - pad.halfZ, 0.0f);
        best = std::min(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
}

void LevelScenery::BuildTerrain() {
    const uint32_t s = static_cast<uint32_t>(seed);
    const float cell = 0.75f;
    // Rounding up makes the cells cover the whole area, and the floor of one keeps the grid from
    // being empty.
    int cx = std::max(1, static_cast<int>(std::ceil((max_.x - min_.x) / cell)));
    int cz = std::max(1, static_cast<int>(std::ceil((max_.z - min_.z) / cell)));
    const float halfRoad = roadWidth * 0.5f;
    // How freely the hills may rise: 0 within 1 unit of a road edge or pad, 1 from 7 units on.
    // With a 1.8 wide road, a point 4.9 from the centre line is 4 from the edge and gets 0.5.
    auto openness = [&](float x, float z) {
        Vector3 p{x, 0, z};
        float d = std::min(DistanceToRoute(p) - halfRoad, DistanceToPad(p));
        return Smooth(1.0f, 7.0f, d);
    };
    auto height = [&](float x, float z) {
        // Broad hills up to 2.2 plus finer bumps up to 0.5. The shifted seed keeps the second
        // layer from echoing the first.
        float hills = Noise(x * 0.09f, z * 0.09f, s) * 2.2f + Noise(x * 0.3f, z * 0.3f, s + 7) * 0.5f;
        Vector3 p{x, 0, z};
        // The road sits a little sunk into the grass.
        float sink = DistanceToRoute(p) < halfRoad + 0.4f ? -0.06f : 0.0f;
        // The sunken strip ends 0.4 past the road edge, where openness is still 0, so the ground
        // under a road is exactly -0.06 with no hill poking through.
        return sink + openness(x, z) * hills;
    };
    auto color = [&](float x, float y, float z) {
        float n = Noise(x * 0.18f, z * 0.18f, s + 3);
        Color c = Color::Lerp(kGrass, kDryGrass, Smooth(0.45f, 0.8f, n));
        // Hill tops a touch lighter, hollows darker.
        float shade = 0.92f + 0.1f * std::clamp(y, 0.0f, 1.6f);
        return Color{c.r * shade, c.g * shade, c.b * shade, 1};
    };
    Mesh ground = MB::Heightfield(cx, cz, cell, Vector3{min_.x, 0.0f, min_.z}, height, color);
    SceneObject* o = MeshObject(world(), "Terrain", &transform(), std::move(ground), Plain("Terrain", 0.05f, 1.0f));
    o->layer = 26;
}

// Stacks thin layers by height: edge discs at 0.004, edge strips at 0.005, road discs at 0.019 and
// road strips at 0.02. The gaps keep overlapping faces from flickering and the earth above the
// stone.
void LevelScenery::BuildRoads() {
    Mesh roads, edges;
    for (const auto& r : routes_) {
        // The extra 0.35 is shared by both sides, so 0.175 of stone shows along each edge.
        MB::Append(edges, MB::Strip(r, roadWidth + 0.35f, 0.005f), Vector3::zero(), Quaternion::identity(),
                   Vector3::one(), kEdgeStone);
        MB::Append(roads, MB::Strip(r, roadWidth, 0.02f), Vector3::zero(), Quaternion::identity(), Vector3::one(),
                   kEarth);
        // Round the corners and the ends with discs, so joins never show a notch.
        for (Vector3 p : r) {
            MB::Append(edges, MB::Ring(0.0f, (roadWidth + 0.35f) * 0.5f, 16), p + Vector3{0, 0.004f, 0},
                       Quaternion::identity(), Vector3::one(), kEdgeStone);
            MB::Append(roads, MB::Ring(0.0f, roadWidth * 0.5f, 16), p + Vector3{0, 0.019f, 0}, Quaternion::identity(),
                       Vector3::one(), kEarth);
        }
    }
    if (!edges.positions.empty())
        MeshObject(world(), "Road Edges", &transform(), std::move(edges), Plain("Road Edge", 0.05f, 1.0f));
    if (!roads.positions.empty())
        MeshObject(world(), "Road", &transform(), std::move(roads), Plain("Road", 0.05f, 1.0f));
}

void LevelScenery::BuildPads() {
    // The fallback keeps the divisions below from dividing by zero when no grid size is set.
    const float grid = BuildManager::GetGridSize() > 0.0f ? BuildManager::GetGridSize() : 1.5f;
    for (const Pad& pad : pads_) {
        Mesh slab;
        float w = pad.halfX * 2.0f, d = pad.halfZ * 2.0f;
        // The slab goes down at least to -0.1, so a high pad does not float. A top at 1 with
        // padHeight 0.3 gives min(0.7, -0.1) = -0.1 and a height of 1.1.
        float bottom = std::min(pad.top - padHeight, -0.1f);
        float h = pad.top - bottom;
        MB::Append(slab, MB::BevelBox({w + 0.3f, h, d + 0.3f}, 0.12f), {0, bottom + h * 0.5f - 0.04f, 0},
                   Quaternion::identity(), Vector3::one(), kSlateSide);
        // This plate spans top - 0.07 to top + 0.01, overlapping the side block that ends at top -
        // 0.04; the grid lines start at top + 0.01, right on its surface.
        MB::Append(slab, MB::BevelBox({w, 0.08f, d}, 0.03f), {0, pad.top - 0.03f, 0}, Quaternion::identity(),
                   Vector3::one(), kSlateTop);
        SceneObject* o = MeshObject(world(), "Pad", &transform(), std::move(slab), Plain("Pad", 0.2f, 0.5f));
        // The mesh already holds its heights measured from y = 0, so only x and z are moved.
        o->transform().SetPosition({pad.center.x, 0, pad.center.z});

        // The tile grid: thin glowing lines between cells.
        Mesh lines;
        // Rounds to whole cells and stretches them to fit, so the outer lines land on the pad's
        // edges: width 10 with grid 1.5 gives 7 cells of about 1.43.
        int nx = std::max(1, static_cast<int>(std::round(w / grid)));
        int nz = std::max(1, static_cast<int>(std::round(d / grid)));
        const float lw = 0.05f, y = pad.top + 0.015f;
        for (int i = 0; i <= nx; ++i) {
            float x = -pad.halfX + w * static_cast<float>(i) / static_cast<float>(nx);
            MB::Append(lines, MB::BevelBox({lw, 0.01f, d}, 0.0f), {x, y, 0});
        }
        for (int k = 0; k <= nz; ++k) {
            float z = -pad.halfZ + d * static_cast<float>(k) / static_cast<float>(nz);
            MB::Append(lines, MB::BevelBox({w, 0.01f, lw}, 0.0f), {0, y, z});
        }
        SceneObject* g =
            MeshObject(world(), "Build Grid", &o->transform(), std::move(lines), Glow("Build Grid", kGridCyan, 0.85f));
        // Must agree with gridShown_ starting as false, since LateUpdate acts only on a change.
        g->SetActive(false);
        grids_.push_back(g);
    }
}

void LevelScenery::BuildLandmarks() {
    World& w = world();
    std::vector<Vector3> spawns, ends;
    // Routes whose starts, or ends, lie within 1 unit of each other share one landmark.
    for (const auto& r : routes_) {
        auto near = [](const std::vector<Vector3>& list, Vector3 p) {
            for (Vector3 q : list)
                if (Vector3::Distance(p, q) < 1.0f)
                    return true;
            return false;
        };
        if (!near(spawns, r.front()))
            spawns.push_back(r.front());
        if (!near(ends, r.back()))
            ends.push_back(r.back());
    }
    const Color magenta{0.9f, 0.3f, 0.8f};
    for (size_t i = 0; i < spawns.size(); ++i) {
        Vector3 p = spawns[i];
        // Faces the portal along the first stretch of a route that starts here; when several do,
        // the last one decides.
        Vector3 dir{0, 0, 1};
        for (const auto& r : routes_)
            if (Vector3::Distance(r.front(), p) < 1.0f)
                dir = Vector3{r[1].x - r[0].x, 0, r[1].z - r[0].z}.normalized();
        SceneObject* gate = w.CreateObject("Spawn Portal", &transform());
        gate->transform().SetPosition(p);
        gate->transform().SetRotation(Quaternion::LookRotation(dir));
        Mesh stone;
        for (float sx : {-1.0f, 1.0f}) {
            MB::Append(stone, MB::BevelBox({0.5f, 2.6f, 0.6f}, 0.1f), {sx * 1.45f, 1.3f, 0}, Quaternion::identity(),
                       Vector3::one(), kSlateSide);
            MB::Append(stone, MB::Prism(0.3f, 0.0f, 0.5f, 4), {sx * 1.45f, 2.6f, 0}, Quaternion::identity(),
                       Vector3::one(), kSlateTop);
        }
        MB::Append(stone, MB::Ring(0.0f, 1.7f, 24), {0, 0.03f, 0}, Quaternion::identity(), Vector3::one(),
                   Color{0.25f, 0.2f, 0.28f});
        MeshObject(w, "Portal Stones", &gate->transform(), std::move(stone), Plain("Portal Stone", 0.2f));
        Mesh ring;
        // The ring is turned upright; centred at 1.35 with an outer radius of 1.33, it just clears
        // the ground. The veil's radius of 1.1 tucks its rim inside the tube.
        MB::Append(ring, MB::Torus(1.2f, 0.13f, 28, 8), {0, 1.35f, 0}, Quaternion::Euler(90, 0, 0));
        SceneObject* glow = MeshObject(w, "Portal Ring", &gate->transform(), std::move(ring), Glow("Portal", magenta));
        glow->AddComponent<LandmarkMotion>()->bob = 0.05f;
        Mesh veil;
        MB::Append(veil, MB::Ring(0.0f, 1.1f, 28), {0, 1.35f, 0}, Quaternion::Euler(90, 0, 0));
        MeshObject(w, "Portal Veil", &gate->transform(), std::move(veil), Glow("Portal Veil", magenta * 0.6f, 0.45f));
        auto* light = w.CreateObject("Portal Light", &gate->transform())->AddComponent<Light>();
        light->type = LightType::Point;
        light->color = magenta;
        light->intensity = 1.2f;
        light->range = 5.0f;
        // Local +z is the direction of the route, so the light falls on the side the creeps walk
        // toward.
        light->transform().SetLocalPosition({0, 1.4f, 0.6f});
    }
    const Color crystal{0.6f, 0.85f, 1.0f};
    for (Vector3 p : ends) {
        SceneObject* goal = w.CreateObject("Destination", &transform());
        goal->transform().SetPosition(p);
        Mesh plinth;
        MB::Append(plinth, MB::Prism(1.3f, 1.1f, 0.35f, 6), Vector3::zero(), Quaternion::identity(), Vector3::one(),
                   kSlateSide);
        MB::Append(plinth, MB::Prism(0.95f, 0.8f, 0.35f, 6), {0, 0.35f, 0}, Quaternion::identity(), Vector3::one(),
                   kSlateTop);
        MeshObject(w, "Plinth", &goal->transform(), std::move(plinth), Plain("Plinth", 0.2f));
        Mesh gem;
        MB::Append(gem, MB::Prism(0.45f, 0.0f, 1.1f, 5), {0, 0, 0}, Quaternion::identity(), Vector3::one());
        // The second pyramid is flipped to hang below the first. The lower tip is then at 1.35 -
        // 0.5 = 0.85, and a bob of 0.12 brings it to 0.73, still above the plinth's top at 0.70.
        MB::Append(gem, MB::Prism(0.45f, 0.0f, 0.5f, 5), {0, 0, 0}, Quaternion::Euler(180, 0, 0), Vector3::one());
        SceneObject* g = MeshObject(w, "Crystal", &goal->transform(), std::move(gem), Glow("Crystal", crystal * 0.9f));
        g->transform().SetLocalPosition({0, 1.35f, 0});
        auto* motion = g->AddComponent<LandmarkMotion>();
        motion->spin = 35.0f;
        motion->bob = 0.12f;
        auto* light = w.CreateObject("Crystal Light", &goal->transform())->AddComponent<Light>();
        light->type = LightType::Point;
        light->color = crystal;
        light->intensity = 1.3f;
        light->range = 6.0f;
        light->transform().SetLocalPosition({0, 1.5f, 0});
    }
}

void LevelScenery::BuildProps() {
    // A private generator makes the layout depend on the seed and the level alone. Each draw feeds
    // the next, so adding or removing one changes every later prop.
    Random random(static_cast<uint64_t>(seed) * 7919u + 17u);
    Mesh trees, rocks;
    const Mesh trunk = MB::Prism(0.13f, 0.09f, 0.6f, 6);
    const Mesh crown = MB::Prism(0.62f, 0.0f, 1.15f, 7);
    const Mesh stone = MB::Sphere(0.5f, 7, 4);
    int placed = 0;
    // Twelve tries per wanted prop, 720 for the default 60, bound the loop; a level with little
    // open ground simply gets fewer props.
    for (int attempt = 0; attempt < propCount * 12 && placed < propCount; ++attempt) {
        Vector3 p{random.Range(min_.x + 1.0f, max_.x - 1.0f), 0, random.Range(min_.z + 1.0f, max_.z - 1.0f)};
        if (DistanceToRoute(p) < roadWidth * 0.5f + 1.6f || DistanceToPad(p) < 1.4f)
            continue;
        bool crowded = false;
        for (Vector3 q : props_)
            crowded = crowded || Vector3::Distance(p, q) < 1.3f;
        for (UnitTower* t : world().FindObjectsOfType<UnitTower>())
            crowded = crowded || Vector3::Distance(p, t->transform().position()) < 2.0f;
        if (crowded)
            continue;
        // Props stand on the terrain; the height there is the terrain's own formula.
        float s = random.Range(0.7f, 1.5f);
        float yaw = random.Range(0.0f, 360.0f);
        Quaternion q = Quaternion::Euler(0, yaw, 0);
        if (random.Value() < 0.62f) {
            float shade = random.Range(0.8f, 1.15f);
            Color leaf{0.20f * shade, 0.42f * shade, 0.22f * shade};
            MB::Append(trees, trunk, p, q, Vector3::one() * s, Color{0.45f, 0.32f, 0.2f});
            MB::Append(trees, crown, p + Vector3{0, 0.55f * s, 0}, q, Vector3::one() * s, leaf);
            MB::Append(trees, crown, p + Vector3{0, 1.15f * s, 0}, q, Vector3{0.72f, 0.8f, 0.72f} * s,
                       Color{leaf.r * 1.1f, leaf.g * 1.12f, leaf.b * 1.05f});
        } else {
            float g = random.Range(0.45f, 0.6f);
            // The centre sits lower than the squashed sphere's half height, so the rock looks
            // bedded in. Braces evaluate left to right, which keeps the order of the three size
            // draws defined.
            MB::Append(rocks, stone, p + Vector3{0, 0.12f * s, 0}, q,
                       Vector3{random.Range(0.8f, 1.5f), random.Range(0.5f, 0.9f), random.Range(0.8f, 1.3f)} * s,
                       Color{g + 0.05f, g, g - 0.04f});
        }
        // Recorded so that later attempts keep their 1.3 spacing from this one.
        props_.push_back(p);
        ++placed;
    }
    if (!trees.positions.empty())
        MeshObject(world(), "Trees", &transform(), std::move(trees), Plain("Trees", 0.25f));
    if (!rocks.positions.empty())
        MeshObject(world(), "Rocks", &transform(), std::move(rocks), Plain("Rocks", 0.2f));
}

bool LevelScenery::BuildGridShown() const {
    return gridShown_;
}

// The grid shows while showBuildGrid is set, a tower is being dragged or the build manager has a
// sample selected. Objects are touched only when that answer changes.
void LevelScenery::LateUpdate() {
    bool building = showBuildGrid || UnitTower::InDragNDrop();
    if (!building) {
        if (BuildManager* bm = BuildManager::GetInstance())
            building = bm->currentSampleID >= 0;
    }
    if (building == gridShown_)
        return;
    gridShown_ = building;
    for (const Ref<SceneObject>& g : grids_) {
        if (SceneObject* o = g.Get())
            o->SetActive(building);
    }
}

} // namespace vh
