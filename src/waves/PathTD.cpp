// Route sections, lengths and drawing.
#include "waves/PathTD.h"

#include "core/Kelvo.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/render/LineRenderer.h"
#include "waves/SubPath.h"

namespace vh {

namespace {
// Turns the waypoints of a route into sections of points and answers questions about them: spawn
// point, section paths and remaining length. Init must run first, since it builds wpSectionList in
// step with wpList, so that one index fits both. A plain section owns its points, while a platform
// section looks them up live through WalkablePlatform, so its answers can change during play. This
// shared empty list lets functions that return a reference answer for a missing route.
const std::vector<Vector3> kNoPoints;
} // namespace

const std::vector<Vector3>& WalkablePlatform::GetSubPathPath(int ID) {
    SubPath* sp = GetSubPath(ID);
    return sp ? sp->path : kNoPoints;
}

// The reference points into the section or into the platform's sub-path, so a caller that keeps
// points over several frames needs a copy, as GetWPSectionPath makes.
const std::vector<Vector3>& WPSection::Points() const {
    if (!isPlatform)
        return posList;
    WalkablePlatform* p = platform.Get();
    return p ? p->GetSubPathPath(pathIDOnPlatform) : kNoPoints;
}

Vector3 WPSection::GetStartPos() const {
    const std::vector<Vector3>& p = Points();
    return p.empty() ? Vector3::zero() : p.front();
}

Vector3 WPSection::GetEndPos() const {
    const std::vector<Vector3>& p = Points();
    return p.empty() ? Vector3::zero() : p.back();
}

void PathTD::Init() {
    // A route written without a waypoint list walks its child objects in order.
    if (wpList.empty())
        for (Transform* child : transform().children())
            wpList.emplace_back(child);
    wpSectionList.clear();
    for (size_t i = 0; i < wpList.size();) {
        Transform* wp = wpList[i].Get();
        if (!wp) {
            // A dead waypoint is removed and i stays put, because the next one has moved into its
            // slot. This keeps the indices of wpList and wpSectionList equal.
            wpList.erase(wpList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        WPSection section(wp);
        WalkablePlatform* platform = wp->sceneObject().layer == Kelvo::GetLayerPlatform()
                                         ? wp->sceneObject().GetComponent<WalkablePlatform>()
                                         : nullptr;
        if (platform) {
            // A platform is never the first or last waypoint; guard the neighbours all the same.
            Transform* before = i > 0 ? wpList[i - 1].Get() : nullptr;
            Transform* after = i + 1 < wpList.size() ? wpList[i + 1].Get() : nullptr;
            section.isPlatform = true;
            section.platform = platform;
            // The platform is told the section index i, and hands back the ID under which Points
            // later finds the crossing. The neighbours tell it where the route comes from and goes
            // to; either may be null.
            section.pathIDOnPlatform = platform->AddSubPath(*this, static_cast<int>(i), before, after);
            isLinearPath = false;
        } else if (WPSubPath* sub = wp->sceneObject().GetComponent<WPSubPath>()) {
            // An authored curve is copied here, so later edits to the WPSubPath do not reach the
            // section until Init runs again.
            section.posList = sub->posList;
        } else {
            if (wp->sceneObject().layer == Kelvo::GetLayerPlatform())
                Log::Warning("waypoint '" + wp->sceneObject().name + "' is on the platform layer without a platform",
                             this);
            section.posList = {wp->position()};
        }
        wpSectionList.push_back(std::move(section));
        ++i;
    }
    // Keeps the loop point on an existing waypoint: with 4 waypoints a value of 9 becomes 3. An
    // empty route gives 0.
    if (loop)
        loopPoint = std::clamp(loopPoint, 0, std::max(0, GetPathWPCount() - 1));
}

void PathTD::Start() {
    if (createPathLine)
        CreatePathLine();
}

// Falls back to the route object's own position when there are no sections.
Vector3 PathTD::GetSpawnPoint() const {
    return wpSectionList.empty() ? transform().position() : wpSectionList.front().GetStartPos();
}

Quaternion PathTD::GetSpawnDirection() const {
    Transform* first = wpList.empty() ? nullptr : wpList.front().Get();
    return first ? first->rotation() : Quaternion::identity();
}

std::vector<Vector3> PathTD::GetWPSectionPath(int ID) const {
    std::vector<Vector3> out;
    GetWPSectionPath(ID, out);
    return out;
}

void PathTD::GetWPSectionPath(int ID, std::vector<Vector3>& out) const {
    if (ID < 0 || ID >= static_cast<int>(wpSectionList.size())) {
        out.clear();
        return;
    }
    const std::vector<Vector3>& points = wpSectionList[ID].Points();
    // assign copies the points but can reuse the storage out already has, which spares walkers an
    // allocation at each section change.
    out.assign(points.begin(), points.end());
}

// Measures from the end of section wpID - 1 to the end of the route. With single points at
// (0,0,0), (3,0,0) and (3,0,4), ID 1 gives 3 + 4 = 7, ID 2 gives 4, and ID 3 gives 0. IDs below 1
// count as 1.
float PathTD::GetPathDistance(int wpID) const {
    const int count = static_cast<int>(wpSectionList.size());
    if (count == 0)
        return 0.0f;
    wpID = std::max(wpID, 1);
    if (wpID > count)
        return 0.0f;
    Vector3 current = wpSectionList[wpID - 1].GetEndPos();
    float total = 0.0f;
    for (int s = wpID; s < count; ++s) {
        const std::vector<Vector3>& points = wpSectionList[s].Points();
        // A section without points is stepped over and current stays, so the next stretch is
        // measured straight across the gap.
        if (points.empty())
            continue;
        total += Vector3::Distance(current, points.front());
        for (size_t j = 1; j < points.size(); ++j)
            total += Vector3::Distance(points[j - 1], points[j]);
        current = points.back();
    }
    return total;
}

void PathTD::CreatePathLine() {
    World& w = world();
    SceneObject* lineRoot = w.CreateObject("PathLine");
    lineRoot->transform().SetPosition(transform().position());
    lineRoot->transform().SetParent(&transform());
    auto lineTemplate = Resources::Get(w).Load("ScenePrefab/PathLine");
    auto pointTemplate = Resources::Get(w).Load("ScenePrefab/PathPoint");
    // Either template missing means no drawing at all; the empty PathLine object made above stays
    // in place.
    if (lineTemplate.IsError() || pointTemplate.IsError()) {
        Log::Warning((lineTemplate.IsError() ? lineTemplate.GetError() : pointTemplate.GetError()).message, this);
        return;
    }
    Transform* parent = &lineRoot->transform();
    // Makes one line object per stretch and sets its two ends, so a section of n points needs n -
    // 1 of them.
    auto line = [&](Vector3 a, Vector3 b) {
        SceneObject* obj = Instantiate(*lineTemplate.Value(), a, Quaternion::identity(), parent);
        if (LineRenderer* lr = obj->GetComponent<LineRenderer>()) {
            lr->SetPosition(0, a);
            lr->SetPosition(1, b);
        }
    };
    Vector3 previousEnd = Vector3::zero();
    for (size_t i = 0; i < wpSectionList.size(); ++i) {
        const WPSection& section = wpSectionList[i];
        Vector3 start, end;
        if (!section.isPlatform) {
            const std::vector<Vector3>& p = section.posList;
            if (p.empty())
                continue;
            for (size_t j = 1; j < p.size(); ++j)
                line(p[j - 1], p[j]);
            start = p.front();
            end = p.back();
        } else {
            // The way across the platform changes in play and is drawn by the level's field route band;
            // here only its entry and exit are marked.
            WalkablePlatform* platform = section.platform.Get();
            SubPath* sp = platform ? platform->GetSubPath(section.pathIDOnPlatform) : nullptr;
            if (!sp || !sp->startN || !sp->endN)
                continue;
            start = platform->GetNodePosition(*sp->startN);
            end = platform->GetNodePosition(*sp->endN);
            Instantiate(*pointTemplate.Value(), start, Quaternion::identity(), parent);
            Instantiate(*pointTemplate.Value(), end, Quaternion::identity(), parent);
        }
        // Joins this section to the one before it; the first section has nothing to join to.
        if (i > 0)
            line(previousEnd, start);
        previousEnd = end;
    }
}

} // namespace vh
