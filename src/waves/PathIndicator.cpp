// The path indicator's walk along its route and its particle trail.
#include "waves/PathIndicator.h"

#include "platform/World.h"
#include "platform/render/ParticleSystem.h"
#include "waves/PathTD.h"
#include "waves/SubPath.h"

#include <algorithm>

namespace vh {

// Walks a transform along a PathTD section by section and drops a particle at its place at a fixed
// interval. Start picks the transform to move, the particle system's own or else this object's,
// and launches MoveRoutine, which resets the walk, waits, starts EmitRoutine and then steps once a
// frame. The routines share indicatorT, and subPath holds a copy of the current section's points,
// which OnSubPathChanged refreshes when a platform route changes.
void PathIndicator::Start() {
    ParticleSystem* ps = pSystem.Get();
    indicatorT = ps ? &ps->transform() : &transform();
    // Particles come only from EmitRoutine.
    if (ps)
        ps->emissionRate = 0.0f;
    StartRoutine(MoveRoutine());
}

void PathIndicator::OnEnable() {
    pathChangedToken_ = SubPath::onPathChangedE.Subscribe([this](SubPath& sp) { OnSubPathChanged(sp); });
}

void PathIndicator::OnDisable() {
    pathChangedToken_ = {};
}

void PathIndicator::Reset(bool initial) {
    PathTD* p = path.Get();
    if (!p)
        return;
    // Section 0 is the spawn point, so a fresh walk heads for section 1. Only a looping route that
    // has been walked once goes on at its loop point.
    waypointID = !p->loop || initial ? 1 : p->GetLoopPoint();
    subWaypointID = 0;
    p->GetWPSectionPath(waypointID, subPath);
    // A looping walk carries on from where it stands; otherwise the indicator jumps back to the
    // spawn point.
    if (!(p->loop && !initial)) {
        if (Transform* t = indicatorT.Get())
            t->SetPosition(p->GetSpawnPoint());
    }
}

bool PathIndicator::MoveToPoint(Transform* /*particleT*/, Vector3 point) {
    Transform* t = indicatorT.Get();
    if (!t)
        return false;
    const float d = Vector3::Distance(t->position(), point);
    if (d > 0.0f)
        t->SetRotation(Quaternion::LookRotation(point - t->position()));
    // After the turn, forward points at the target. The cap at d prevents overshooting: at speed 5
    // and 0.02 s a step is 0.1, but with 0.04 left it is 0.04.
    t->Translate(Vector3::forward() * std::min(speed * world().time.deltaTime, d), Space::Self);
    return d < 0.1f;
}

void PathIndicator::Step() {
    PathTD* p = path.Get();
    if (!p)
        return;
    if (subWaypointID < static_cast<int>(subPath.size()) &&
        MoveToPoint(indicatorT.Get(), subPath[static_cast<size_t>(subWaypointID)]))
        ++subWaypointID;
    // An empty section (a crossing without a route yet) counts as walked.
    if (subWaypointID >= static_cast<int>(subPath.size())) {
        ++waypointID;
        subWaypointID = 0;
        if (waypointID < p->GetPathWPCount())
            p->GetWPSectionPath(waypointID, subPath);
        else
            Reset(false);
    }
}

Routine PathIndicator::MoveRoutine() {
    Reset(true);
    co_await WaitSeconds(delayBeforeStart);
    // Set before EmitRoutine starts, as its loop would otherwise end at once.
    moving = true;
    StartRoutine(EmitRoutine());
    while (true) {
        Step();
        co_await NextFrame();
    }
}

Routine PathIndicator::EmitRoutine() {
    while (moving) {
        ParticleSystem* ps = pSystem.Get();
        Transform* t = indicatorT.Get();
        if (ps && t) {
            // The engine's particle rotation is in degrees, like every angle it takes.
            ps->startRotation = t->rotation().eulerAngles().y;
            ps->Emit(1);
        }
        co_await WaitSeconds(updateRate);
    }
}

void PathIndicator::OnSubPathChanged(SubPath& platformSubPath) {
    PathTD* p = path.Get();
    if (!p || platformSubPath.parentPath.Get() != p || platformSubPath.wpIDPlatform != waypointID)
        return;
    p->GetWPSectionPath(waypointID, subPath);
    // A shorter new route could leave the index past its end, so it is held to the last point.
    subWaypointID = std::clamp(subWaypointID, 0, std::max(0, static_cast<int>(subPath.size()) - 1));
}

} // namespace vh
