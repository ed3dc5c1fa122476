// One pass over the walking creeps per fixed step.
#include "units/CreepMovement.h"

#include "platform/Assert.h"
#include "platform/SceneObject.h"
#include "units/UnitCreep.h"

namespace vh {

namespace {

// How many creeps ahead the pass asks for: far enough for the fetches to arrive while the creeps in between
// are stepped, near enough that they are still cached when their turn comes.
constexpr size_t kFetchAhead = 6;

inline void FetchSoon(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace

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
        UnitCreep* creep = movers_[i].creep;
        if (creep && World::RunsHooks(*creep))
            creep->FixedStep(dt);
    }
    walking_ = false;
    while (!movers_.empty() && !movers_.back().creep)
        movers_.pop_back();
}

} // namespace vh
