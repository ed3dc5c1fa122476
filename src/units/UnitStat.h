// One level of a unit's (or a first-person weapon's) stats.
#pragma once

#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "units/Buff.h"
#include "units/Critical.h"
#include "units/Dot.h"
#include "units/InstantKill.h"
#include "units/Slow.h"
#include "units/Stun.h"

#include <string>
#include <vector>

namespace vh {

class ShootObject;

struct UnitStat {
    float damageMin = 5.0f;
    float damageMax = 6.0f;
    float cooldown = 1.0f;
    float clipSize = -1.0f;
    float reloadDuration = 2.0f;
    float range = 10.0f;
    float minRange = 0.0f;
    float aoeRadius = 0.0f;
    float hit = 0.0f;
    float shieldBreak = 0.0f;
    float shieldPierce = 0.0f;
    bool damageShieldOnly = false;
    Critical crit;
    Stun stun;
    Slow slow;
    Dot dot;
    InstantKill instantKill;
    Buff buff;
    std::vector<int> rscGain;
    std::vector<int> cost;
    float buildDuration = 1.0f;
    float unBuildDuration = 1.0f;
    Ref<ShootObject> shootObject;
    Ref<SceneObject> effectObject;
    bool autoDestroyEffect = true;
    float effectDuration = 1.5f;
    bool useCustomDesp = false;
    std::string desp;

    // A copy with its own records and lists and the same shoot object; the effect object and the custom
    // description flag keep their defaults.
    UnitStat Clone() const {
        UnitStat s = *this;
        s.effectObject = nullptr;
        s.useCustomDesp = false;
        return s;
    }
};

} // namespace vh
