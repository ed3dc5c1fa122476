/*
 * Keeps a pair of flat bands, current way and preview, for each crossing of a walkable platform.
 * Route changes arrive by event, or from the scan in Start, and rebuild the current band from the
 * crossing's path. A preview request draws the crossing's alternative path instead and dims the
 * current band. The previewed tile is remembered so that repeated requests cost nothing, and a
 * route change forgets it, since the alternative belonged to the old grid.
 */
#include "ui/FieldRouteMarker.h"

#include "building/BuildManager.h"
#include "building/PathFinder.h"
#include "building/PlatformTD.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

#include <cmath>

namespace vh {

namespace {

// This alpha is also the one a band returns to when a preview is cleared.
constexpr Color kRouteColour{1.0f, 0.85f, 0.3f, 0.85f};
constexpr Color kPreviewColour{0.3f, 0.9f, 1.0f, 0.95f};
// The current way fades while a preview of a different one shows over it.
constexpr float kDimmedAlpha = 0.3f;

// Takes the vertical scale as the pad's full height: a centre at 1 with a scale of 0.4 gives a top
// at 1.2.
float PadTop(const PlatformTD& platform) {
    const Transform& t = platform.transform();
    return t.position().y + 0.5f * t.lossyScale().y;
}

// A band along the points with a chevron every kArrowSpacing pointing the way the creeps walk.
Mesh RouteMesh(const std::vector<Vector3>& points) {
    namespace MB = MeshBuilder;
    Mesh out = MB::Strip(points, FieldRouteMarker::kWidth, 0.0f);
    const Mesh bar = MB::BevelBox({1.0f, 1.0f, 1.0f}, 0.0f);
    constexpr float kArm = 0.55f;
    // Distance from the start of the next segment to its first chevron, carried over so the
    // spacing holds around corners. With two segments of length 2, the first has a chevron at
    // 0.75; the next would be at 2.25, so 0.25 is carried and the second has them at 0.25 and
    // 1.75.
    float carried = FieldRouteMarker::kArrowSpacing * 0.5f;
    for (size_t i = 1; i < points.size(); ++i) {
        Vector3 a = points[i - 1], b = points[i];
        Vector3 d = b - a;
        d.y = 0.0f;
        const float length = d.magnitude();
        // Repeated points would divide by zero; skipping them leaves the carried distance
        // untouched.
        if (length < 1e-4f)
            continue;
        const Vector3 dir = d * (1.0f / length);
        // Yaw 0 faces +z, hence x before z; a segment along +x gives 90 degrees.
        const float yaw = std::atan2(dir.x, dir.z) * 57.29578f;
        float at = carried;
        for (; at < length; at += FieldRouteMarker::kArrowSpacing) {
            const Vector3 tip = a + dir * at + Vector3{0.0f, 0.004f, 0.0f};
            for (float side : {-1.0f, 1.0f}) {
                const Quaternion q = Quaternion::Euler(0.0f, yaw + side * 40.0f, 0.0f);
                // Each arm is centred half its length behind the tip along its own heading, so the
                // two front ends meet at the tip.
                MB::Append(out, bar, tip - q * Vector3{0.0f, 0.0f, kArm * 0.5f}, q, {0.11f, 0.01f, kArm});
            }
        }
        carried = at - length;
    }
    return out;
}

// The band starts hidden and without a mesh; Draw supplies both when there is a route.
SceneObject* MakeBand(World& world, Transform* parent, const char* name, Color colour) {
    SceneObject* obj = world.CreateObject(name, parent);
    auto* r = obj->AddComponent<MeshRenderer>();
    r->material().SetColor("_Color", colour);
    obj->SetActive(false);
    return obj;
}

void SetAlpha(SceneObject* obj, float alpha) {
    if (MeshRenderer* r = obj ? obj->GetComponent<MeshRenderer>() : nullptr) {
        Color c = r->material().color();
        c.a = alpha;
        r->material().SetColor("_Color", c);
    }
}

} // namespace

void FieldRouteMarker::Awake() {
    instance = this;
}

void FieldRouteMarker::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void FieldRouteMarker::OnEnable() {
    routeToken_ = PlatformCrossing::onRouteChangedE.Subscribe([this](PlatformCrossing* c) { OnRouteChanged(c); });
}

void FieldRouteMarker::OnDisable() {
    routeToken_.Reset();
}

void FieldRouteMarker::Start() {
    // Routes found before this woke are drawn now; later ones arrive with their change.
    for (PlatformTD* platform : world().FindObjectsOfType<PlatformTD>()) {
        if (!platform->IsWalkable())
            continue;
        for (int i = 0; i < platform->GetSubPathCount(); ++i)
            if (PlatformCrossing* c = platform->GetSubPath(i))
                OnRouteChanged(c);
    }
}

// Finds the line by platform and crossing index, or creates it on first use. The pointer leads
// into lines_, so it holds only until another line is added. Null means the crossing's platform is
// gone.
FieldRouteMarker::Line* FieldRouteMarker::LineOf(PlatformCrossing& crossing) {
    PlatformTD* platform = crossing.parentPlatform.Get();
    if (!platform)
        return nullptr;
    for (Line& l : lines_)
        if (l.platform.Get() == platform && l.crossing == crossing.index)
            return &l;
    Line l;
    l.platform = platform;
    l.crossing = crossing.index;
    l.current = MakeBand(world(), &transform(), "FieldRoute", kRouteColour);
    l.preview = MakeBand(world(), &transform(), "FieldRoutePreview", kPreviewColour);
    lines_.push_back(std::move(l));
    return &lines_.back();
}

// Clears shown first, so it stays empty whenever no band is drawn; points must therefore not be
// the same vector. A route of fewer than two points hides the band.
void FieldRouteMarker::Draw(SceneObject* obj, const std::vector<Vector3>& points, std::vector<Vector3>& shown) const {
    shown.clear();
    if (!obj)
        return;
    if (points.size() < 2) {
        obj->SetActive(false);
        return;
    }
    shown = points;
    if (auto* r = obj->GetComponent<MeshRenderer>())
        r->SetMesh(std::make_shared<Mesh>(RouteMesh(points)));
    obj->SetActive(true);
}

void FieldRouteMarker::OnRouteChanged(PlatformCrossing* crossing) {
    Line* line = crossing ? LineOf(*crossing) : nullptr;
    if (!line)
        return;
    // Grid nodes sit at the pad's centre height; the band lies on its top.
    const float top = PadTop(*line->platform) + 0.02f;
    // Works on a copy, as the crossing's own path must keep its grid heights.
    std::vector<Vector3> points = crossing->path;
    for (Vector3& p : points)
        p.y = top;
    Draw(line->current.Get(), points, line->shown);
    // The way changed under a preview: the preview was of the old grid.
    _ClearPreview();
}

void FieldRouteMarker::ShowPreview(const BuildInfo& info) {
    if (instance)
        instance->_ShowPreview(info);
}

void FieldRouteMarker::ClearPreview() {
    if (instance)
        instance->_ClearPreview();
}

void FieldRouteMarker::_ShowPreview(const BuildInfo& info) {
    PlatformTD* platform = info.platform;
    // Any tile that fails one of these tests gets node -1, which skips the shortcut below, clears
    // the old preview and draws nothing.
    const bool open = platform && platform->IsWalkable() && info.status == _TileStatus::Available && !info.blocksRoute;
    const int node = open ? platform->GetNearestNode(info.position) : -1;
    // A dragged tower asks every frame; the tile it stays on keeps the preview already drawn.
    if (node >= 0 && platform == previewPlatform_ && node == previewNode_)
        return;
    _ClearPreview();
    if (node < 0)
        return;
    // Set after the clear, which resets both. They are stored even if no crossing uses this tile,
    // so resting on it doesn't repeat the search. The platform pointer is only compared, never
    // followed.
    previewPlatform_ = platform;
    previewNode_ = node;
    // Slightly higher than the current band, so the preview lies on top where the two ways
    // overlap.
    const float top = PadTop(*platform) + 0.03f;
    for (Line& line : lines_) {
        if (line.platform.Get() != platform)
            continue;
        PlatformCrossing* c = platform->GetSubPath(line.crossing);
        // The build check found the way around this tile for every crossing the tile lies on.
        if (!c || !c->IsNodeInPath(node) || c->altPath.size() < 2)
            continue;
        // Smoothing and the new height go into a copy, leaving the crossing's alternative path as
        // it was found.
        std::vector<Vector3> points = c->altPath;
        PathFinder::SmoothPath(points);
        for (Vector3& p : points)
            p.y = top;
        Draw(line.preview.Get(), points, line.previewShown);
        SetAlpha(line.current.Get(), kDimmedAlpha);
    }
}

// Forgetting the tile makes the next request for the same one draw afresh. It runs over every
// line, with or without a preview, so it can be called at any time.
void FieldRouteMarker::_ClearPreview() {
    previewPlatform_ = nullptr;
    previewNode_ = -1;
    for (Line& line : lines_) {
        if (SceneObject* p = line.preview.Get())
            p->SetActive(false);
        line.previewShown.clear();
        SetAlpha(line.current.Get(), kRouteColour.a);
    }
}

} // namespace vh
