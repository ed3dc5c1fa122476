// One pass over the walking creeps per fixed step.
#include "units/CreepMovement.h"

#include "platform/Assert.h"
#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "units/UnitCreep.h"
#include "waves/PathTD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vh {

namespace {

// How many creeps ahead the pass asks for: far enough for the fetches to arrive while the creeps in between
// are stepped, near enough that they are still cached when their turn comes.
constexpr size_t kFetchAhead = 6;

// Plain floats without padding, so equal bytes are equal bits of every component.
static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Quaternion) == 4 * sizeof(float));
template <typename T> inline bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline void FetchSoon(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace

CreepMovement::CreepMovement() : arriveSq_(UnitCreep::ArrivalSq()) {}

CreepMovement& CreepMovement::Get(World& world) {
    if (CreepMovement* existing = world.GetSystem<CreepMovement>())
        return *existing;
    return world.AddSystem<CreepMovement>();
}

void CreepMovement::Add(UnitCreep& creep) {
    if (creep.moverSlot_ >= 0)
        return;
    creep.moverSlot_ = static_cast<int>(movers_.size());
    movers_.push_back({&creep, &creep.transform(), &creep.sceneObject()});
    ++live_;
}

void CreepMovement::Remove(UnitCreep& creep) {
    const int slot = creep.moverSlot_;
    if (slot < 0)
        return;
    VH_ASSERT(static_cast<size_t>(slot) < movers_.size() && movers_[static_cast<size_t>(slot)].creep == &creep,
              "creep is not in the movement pass it names");
    movers_[static_cast<size_t>(slot)].creep = nullptr;
    creep.moverSlot_ = -1;
    --live_;
    if (!walking_) {
        while (!movers_.empty() && !movers_.back().creep)
            movers_.pop_back();
    }
}

void CreepMovement::Squeeze() {
    size_t to = 0;
    for (size_t from = 0; from < movers_.size(); ++from) {
        if (!movers_[from].creep)
            continue;
        movers_[to] = movers_[from];
        movers_[to].creep->moverSlot_ = static_cast<int>(to);
        ++to;
    }
    movers_.resize(to);
}

void CreepMovement::OnFixedMove(World& world) {
    if (live_ == 0)
        return;
    if (movers_.size() > 2 * static_cast<size_t>(live_))
        Squeeze();
    const float dt = world.time.fixedDeltaTime;
    walking_ = true;
    // A creep that enters during the pass waits for the next step, as a newly enabled component waits for
    // the next dispatch.
    const size_t n = movers_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kFetchAhead < n) {
            const Mover& ahead = movers_[i + kFetchAhead];
            if (UnitCreep* c = ahead.creep) {
                // The lines a step reads: the component's own state, the unit's step fields, the movement's.
                FetchSoon(c);
                FetchSoon(&c->HP);
                FetchSoon(&c->slowMultiplier);
                FetchSoon(&c->moveSpeed);
                FetchSoon(&c->subWaypointID);
                FetchSoon(&c->turnSettled_);
                FetchSoon(ahead.transform);
                FetchSoon(ahead.object);
            }
        }
        const Mover& m = movers_[i];
        UnitCreep* creep = m.creep;
        if (!creep || !World::RunsHooks(*creep))
            continue;
        if (!sideBySide_) {
            creep->FixedStep(dt);
            continue;
        }
        // The unit work of a creep may run before the moves of the creeps waiting in the lanes: it reads and
        // writes only the creep itself and its turret, except the position of what it aims at, so a creep
        // aiming at a creep, or one hanging under another transform, waits for them.
        if (lanes_.count > 0) {
            const Unit* aim = creep->target.Get();
            if ((aim && aim->isCreep) || m.transform->parent())
                MoveLanes();
        }
        creep->QuickUnitStep(dt);
        if (creep->stunned || creep->destroyed)
            continue;
        if (QueueStraightStep(*creep, *m.transform, dt)) {
            if (lanes_.count == kLanes)
                MoveLanes();
            continue;
        }
        // Anything else (arriving, turning, the end of a section, stopped to attack) is the creep's own
        // step, after the moves before it.
        MoveLanes();
        creep->MoveStep(dt);
    }
    MoveLanes();
    walking_ = false;
    while (!movers_.empty() && !movers_.back().creep)
        movers_.pop_back();
}

inline bool CreepMovement::QueueStraightStep(UnitCreep& c, Transform& t, float dt) {
    if (c.subWaypointID < 0 || c.subWaypointID >= static_cast<int>(c.subPath.size()) || !c.path)
        return false;
    if (c.type == _CreepType::Offense && c.stopToAttack && c.target)
        return false;
    if (t.parent())
        return false;
    const Vector3 goal = c.subPath[static_cast<size_t>(c.subWaypointID)] + c.pathDynamicOffset;
    const Vector3 from = t.localPosition();
    const Vector3 away{from.x - goal.x, from.y - goal.y, from.z - goal.z};
    const float sq = away.sqrMagnitude();
    // Not below the cut-off also means not NaN; d is then above zero, as StepTowards divides by it.
    if (!(sq >= arriveSq_))
        return false;
    if (c.rotateTowardsDestination && c.moveSpeed > 0.0f) {
        if (!c.turnSettled_)
            return false;
        // Nearly always the pass itself left the creep here, so goal, position and heading are the same bits as
        // when it last looked; those compare equal as StepTowards compares them (finite values, since sq is
        // finite, and a heading that equals itself). Anything else takes the tolerant comparisons.
        const Quaternion r = t.localRotation();
        if (!(c.turnedToSelfSame_ && sq < Mathf::Infinity && SameBits(goal, c.turnGoal_) &&
              SameBits(from, c.turnLeftAt_) && SameBits(r, c.turnedTo_)) &&
            !(goal == c.turnGoal_ && from == c.turnLeftAt_ && r == c.turnedTo_))
            return false;
    }
    Lanes& l = lanes_;
    const int k = l.count++;
    l.fromX[k] = from.x;
    l.fromY[k] = from.y;
    l.fromZ[k] = from.z;
    l.toX[k] = goal.x - from.x;
    l.toY[k] = goal.y - from.y;
    l.toZ[k] = goal.z - from.z;
    l.sq[k] = sq;
    l.step[k] = c.moveSpeed * c.slowMultiplier * dt;
    l.creep[k] = &c;
    l.transform[k] = &t;
    return true;
}

void CreepMovement::MoveLanes() {
    const int n = lanes_.count;
    if (n == 0)
        return;
    Lanes& l = lanes_;
    // The operations of StepTowards in its order, a lane a creep: d = sqrt(sq), the three divisions by d,
    // min(d, step) (std::min keeps d unless step is smaller), then from + direction * length. Each lane rounds
    // as the scalar operation does, so the positions are the same bits. This holds while the build has no
    // fused multiply-add to contract the scalar step into (x86-64 baseline, wasm): a build with one must keep
    // the side-by-side test passing.
#if defined(__SSE2__)
    for (int k = 0; k < n; k += 4) {
        const __m128 d = _mm_sqrt_ps(_mm_load_ps(l.sq + k));
        const __m128 len = _mm_min_ps(_mm_load_ps(l.step + k), d);
        _mm_store_ps(l.fromX + k,
                     _mm_add_ps(_mm_load_ps(l.fromX + k), _mm_mul_ps(_mm_div_ps(_mm_load_ps(l.toX + k), d), len)));
        _mm_store_ps(l.fromY + k,
                     _mm_add_ps(_mm_load_ps(l.fromY + k), _mm_mul_ps(_mm_div_ps(_mm_load_ps(l.toY + k), d), len)));
        _mm_store_ps(l.fromZ + k,
                     _mm_add_ps(_mm_load_ps(l.fromZ + k), _mm_mul_ps(_mm_div_ps(_mm_load_ps(l.toZ + k), d), len)));
    }
#else
    for (int k = 0; k < n; ++k) {
        const float d = std::sqrt(l.sq[k]);
        const float len = std::min(d, l.step[k]);
        l.fromX[k] = l.fromX[k] + (l.toX[k] / d) * len;
        l.fromY[k] = l.fromY[k] + (l.toY[k] / d) * len;
        l.fromZ[k] = l.fromZ[k] + (l.toZ[k] / d) * len;
    }
#endif
    for (int k = 0; k < n; ++k) {
        UnitCreep& c = *l.creep[k];
        Transform& t = *l.transform[k];
        t.MoveTo({l.fromX[k], l.fromY[k], l.fromZ[k]});
        c.turnLeftAt_ = t.position();
        c.distFromDestination -= l.step[k];
    }
    sideBySideMoves_ += n;
    l.count = 0;
}

} // namespace vh
