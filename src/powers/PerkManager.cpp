// The perk tree of a level: purchases and their effects, saved progress, and the getters: global modifier plus
// the modifier of the given ID (or the empty one).
#include "powers/PerkManager.h"

#include "building/BuildManager.h"
#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/store/Stores.h"
#include "powers/AbilityManager.h"
#include "powers/PowerHooks.h"

#include <algorithm>
#include <memory>

namespace vh {

namespace {

// The sums below join a global modifier with the one of a single tower or weapon. They only add;
// the scaling by 1 + bonus happens later in the Modify...WithPerkBonus functions.
Stun SumStun(const UnitStat& a, const UnitStat& b) {
    return {a.stun.chance + b.stun.chance, a.stun.duration + b.stun.duration};
}
// The factor is added up as a bonus here. It becomes a multiplier in ModifySlowWithPerkBonus,
// which subtracts it from 1.
Slow SumSlow(const UnitStat& a, const UnitStat& b) {
    Slow s(a.slow.slowMultiplier + b.slow.slowMultiplier, a.slow.duration + b.slow.duration);
    return s;
}
Dot SumDot(const UnitStat& a, const UnitStat& b) {
    return {a.dot.duration + b.dot.duration, a.dot.interval + b.dot.interval, a.dot.value + b.dot.value};
}
InstantKill SumInstantKill(const UnitStat& a, const UnitStat& b) {
    return {a.instantKill.chance + b.instantKill.chance, a.instantKill.HPThreshold + b.instantKill.HPThreshold};
}
// Zero is the neutral bonus: ModifyInstantKillWithPerkBonus multiplies by 1 + 0, which leaves
// chance and threshold as they were.
InstantKill ZeroInstantKill() {
    return {0.0f, 0.0f};
}
// A factor of 0 keeps a slow as it is, because ModifySlowWithPerkBonus multiplies by 1 - 0. A
// factor of 1 would turn the product into 0, so the zero is spelled out.
Slow ZeroSlow() {
    return {0.0f, 0.0f};
}

} // namespace

// Builds the level's own perk list, clears the modifiers, sizes the per-resource lists and only
// then replays the saved purchases. The replay must come last, since it adds to the modifiers and
// lists prepared before it.
void PerkManager::Init() {
    if (init)
        return;
    // Set before any work, so a second call returns at once and neither rebuilds the list nor
    // applies the saved perks twice.
    init = true;
    // The first manager keeps the role. A later one removes its own scene object and leaves before
    // it touches perks or saved progress.
    if (instance && instance != this) {
        world().Destroy(&sceneObject());
        return;
    }
    instance = this;

    // The list holds clones, because a purchase changes the perk itself (purchased,
    // purchasedCount) and strikes IDs from the prereq of others. The database records must stay
    // unchanged for the next level.
    perkList.clear();
    availableIDList.clear();
    for (Perk* dbPerk : Kelvo::GetPerkDBList()) {
        if (std::find(unavailableIDList.begin(), unavailableIDList.end(), dbPerk->ID) != unavailableIDList.end())
            continue;
        perkList.push_back(dbPerk->Clone());
        availableIDList.push_back(dbPerk->ID);
    }

    // The empty modifiers are what the lookups return for an ID without its own entry. They have
    // to stay at their defaults; a number added to one would reach every tower, weapon or ability
    // that has no specific perk.
    emptyTowerModifier = globalTowerModifier = PerkTowerModifier{};
    emptyFPSWeaponModifier = globalFPSWeaponModifier = PerkFPSWeaponModifier{};
    emptyAbilityModifier = globalAbilityModifier = PerkAbilityModifier{};

    // A negative count is raised to 0 before the cast, since -1 as a size_t would ask for an
    // enormous list.
    size_t rscCount = static_cast<size_t>(std::max(0, ResourceManager::GetResourceCount()));
    // One slot per resource, in the order of the resource manager, so AddPerResource can add by
    // index.
    for (std::vector<float>* list : {&rscRegen, &rscGain, &rscCreepKilledGain, &rscWaveClearedGain, &rscRscTowerGain})
        list->insert(list->end(), rscCount, 0.0f);
    // Brings each perk to the level's number of resources: missing prices and gains become 0 and
    // surplus ones are cut. With three resources, a cost of {50} becomes {50, 0, 0}.
    for (Perk& perk : perkList) {
        perk.cost.resize(rscCount, 0);
        perk.valueRscList.resize(rscCount, 0.0f);
    }

    Log::Info("mod repetable perk");

    if (enableLoad)
        LoadProgress();
    // Saved purchases come back free of charge; IDs this level does not have stay listed, so they are saved
    // again.
    for (Perk& perk : perkList) {
        // The replay follows the order of perkList, not the order of purchase. That works because
        // _PurchasePerk does not ask for prerequisites. Each replayed perk also gives its perk
        // point again and saves; purchasedIDList is already complete by then, so these saves
        // cannot shorten the stored list.
        if (std::find(purchasedIDList.begin(), purchasedIDList.end(), perk.ID) != purchasedIDList.end())
            _PurchasePerk(perk, false);
    }
}

void PerkManager::OnDestroy() {
    // A duplicate destroyed by Init also comes through here and must not clear the pointer to the
    // manager in use.
    if (instance == this)
        instance = nullptr;
}

// A store set on the manager takes precedence. Otherwise the application's store is opened on
// first need and shared through function statics, so it outlives the manager of a single level.
// May return null, which the callers treat as having no saved progress.
PreferenceStore* PerkManager::GetPreferenceStore() {
    if (preferenceStore)
        return preferenceStore;
    static std::unique_ptr<Stores> appStores;
    // Remembers the attempt, not its success: after a failed opening later calls return null
    // without trying again or repeating the warning.
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto opened = Stores::OpenDefault();
        if (opened.IsError())
            Log::Warning("PerkManager: cannot open the preference store: " + opened.GetError().message);
        else
            appStores = std::move(opened.Value());
    }
    return appStores ? &appStores->preferences() : nullptr;
}

// Reads the count, then one key per slot from 0 up. It only fills purchasedIDList; Init applies
// the effects afterwards.
void PerkManager::LoadProgress() {
    PreferenceStore* store = GetPreferenceStore();
    if (!store)
        return;
    int count = store->GetInt(kUnlockedPerkCountKey, 0);
    for (int i = 0; i < count; ++i) {
        int id = store->GetInt(kUnlockedPerkIDKey + std::to_string(i), -1);
        // A missing slot reads as -1 and is skipped, and so is an ID already listed. Slots holding
        // 4, nothing and 4 add a single 4.
        if (id >= 0 && std::find(purchasedIDList.begin(), purchasedIDList.end(), id) == purchasedIDList.end())
            purchasedIDList.push_back(id);
    }
}

// Writes the whole list each time: the count, then each ID under its index, the layout
// LoadProgress reads. With IDs 7 and 12 the count is 2, slot 0 holds 7 and slot 1 holds 12.
void PerkManager::SaveProgress() {
    if (!enableSave)
        return;
    PreferenceStore* store = GetPreferenceStore();
    if (!store)
        return;
    // A failed write is logged and the remaining keys are still tried; the purchase itself stands
    // in the running level.
    auto report = [](const ErrorOr<void>& r) {
        if (r.IsError())
            Log::Warning("PerkManager: saving the purchased perks failed: " + r.GetError().message);
    };
    report(store->SetInt(kUnlockedPerkCountKey, static_cast<int>(purchasedIDList.size())));
    for (size_t i = 0; i < purchasedIDList.size(); ++i)
        report(store->SetInt(kUnlockedPerkIDKey + std::to_string(i), purchasedIDList[i]));
}

// Removes the stored keys only. Perks already bought in the running level keep their effects, and
// purchasedIDList stays as it is.
void PerkManager::ClearProgress() {
    PreferenceStore* store = GetPreferenceStore();
    if (!store)
        return;
    // The count tells which slot keys exist, so it is read first and deleted last.
    int count = store->GetInt(kUnlockedPerkCountKey, 0);
    for (int i = 0; i < count; ++i)
        (void)store->DeleteKey(kUnlockedPerkIDKey + std::to_string(i));
    (void)store->DeleteKey(kUnlockedPerkCountKey);
}

int PerkManager::GetPerkPoint() {
    return instance ? instance->perkPoint : 0;
}

// The pointers lead into the manager's own list, so callers see later changes such as purchased or
// a shortened prereq. They must not be kept beyond the manager's life.
std::vector<Perk*> PerkManager::GetPerkList() {
    std::vector<Perk*> list;
    if (!instance)
        return list;
    for (Perk& p : instance->perkList)
        list.push_back(&p);
    return list;
}

Perk* PerkManager::FindPerk(int perkID) {
    for (Perk& p : perkList) {
        if (p.ID == perkID)
            return &p;
    }
    return nullptr;
}

Perk* PerkManager::GetPerk(int perkID) {
    return instance ? instance->FindPerk(perkID) : nullptr;
}

std::string PerkManager::IsPerkAvailable(int perkID) {
    Perk* perk = GetPerk(perkID);
    if (!perk)
        return "PerkID doesnt correspond to any perk in the list   " + std::to_string(perkID);
    return perk->IsAvailable();
}

// Stays false for a repeatable perk however often it was bought, because Perk::Purchase sets the
// flag only on perks that are not repeatable; purchasedCount tells those apart. An unknown ID is
// false too.
bool PerkManager::IsPerkPurchased(int perkID) {
    Perk* perk = GetPerk(perkID);
    return perk && perk->purchased;
}

// Only the purchased flag and, with useRsc, the price can refuse here. Level, wave, perk points
// and prerequisites are the business of IsPerkAvailable.
std::string PerkManager::PurchasePerk(int perkID, bool useRsc) {
    Perk* perk = GetPerk(perkID);
    if (!perk)
        return "PerkID doesnt correspond to any perk in the list";
    // GetPerk returned a perk, so instance cannot be null here.
    return instance->_PurchasePerk(*perk, useRsc);
}

// Goes through the ID instead of using the pointer, so a database record or a copy still leads to
// the entry in this level's list.
std::string PerkManager::PurchasePerk(Perk* perk, bool useRsc) {
    if (!perk)
        return "PerkID doesnt correspond to any perk in the list";
    return PurchasePerk(perk->ID, useRsc);
}

// The one path for bought and replayed perks. Charging comes first, and a refusal returns before
// anything else has changed. After that the ID is listed and saved, the prerequisites are struck,
// the point is counted and the effect is applied.
std::string PerkManager::_PurchasePerk(Perk& perk, bool useRsc) {
    std::string msg = perk.Purchase(useRsc);
    if (!msg.empty())
        return msg;

    // A repeatable perk comes here at each purchase but is listed once, and a replayed perk is
    // listed already.
    if (std::find(purchasedIDList.begin(), purchasedIDList.end(), perk.ID) == purchasedIDList.end())
        purchasedIDList.push_back(perk.ID);
    SaveProgress();
    // Listeners run before the prerequisites are struck and before the effect is applied, so the
    // modifier getters still give the old values at this moment.
    Kelvo::OnPerkPurchased(&perk);

    // Striking the ID is what opens dependent perks: Perk::IsAvailable reads any ID left in prereq
    // as unmet. If a perk requires {3, 5}, buying 3 leaves {5} and buying 5 leaves it empty.
    // Bought perks no longer need the check.
    for (Perk& other : perkList) {
        if (!other.purchased && !other.prereq.empty())
            std::erase(other.prereq, perk.ID);
    }

    // One point per purchase, whatever the perk costs. It is counted before the event, so a
    // listener that asks for availability already sees the new point and the struck prerequisites.
    perkPoint += 1;
    Kelvo::OnPerkPoint();

    ApplyPerkEffect(perk);
    return "";
}

namespace {

// Bonuses add up and do not compound: two perks with a stun chance of 0.25 make 0.5, so a tower's
// chance is later multiplied by 1.5, not by 1.25 twice. Damage is carried by damageMin alone,
// which is the field the damage getters read.
void AddToStats(UnitStat& m, const UnitStat& p) {
    m.damageMin += p.damageMin;
    m.cooldown += p.cooldown;
    m.clipSize += p.clipSize;
    m.reloadDuration += p.reloadDuration;
    m.range += p.range;
    m.aoeRadius += p.aoeRadius;
    m.hit += p.hit;
    m.shieldBreak += p.shieldBreak;
    m.shieldPierce += p.shieldPierce;
    m.crit.chance += p.crit.chance;
    m.crit.dmgMultiplier += p.crit.dmgMultiplier;
    m.stun.chance += p.stun.chance;
    m.stun.duration += p.stun.duration;
    m.slow.duration += p.slow.duration;
    m.slow.slowMultiplier += p.slow.slowMultiplier;
    m.dot.duration += p.dot.duration;
    m.dot.interval += p.dot.interval;
    m.dot.value += p.dot.value;
    m.instantKill.chance += p.instantKill.chance;
    m.instantKill.HPThreshold += p.instantKill.HPThreshold;
}

// One overload per kind of modifier, so AddToSpecific can add a perk to any of the three lists
// with the same call.
void AddToModifier(PerkTowerModifier& m, const Perk& p) {
    m.HP += p.HP;
    m.HPRegen += p.HPRegen;
    m.HPStagger += p.HPStagger;
    m.shield += p.shield;
    m.shieldRegen += p.shieldRegen;
    m.shieldStagger += p.shieldStagger;
    m.buildCost += p.buildCost;
    m.upgradeCost += p.upgradeCost;
    AddToStats(m.stats, p.stats);
}

void AddToModifier(PerkFPSWeaponModifier& m, const Perk& p) {
    AddToStats(m.stats, p.stats);
}

// Damage and HP gain are added to both ends of their range, while GetAbilityDamage and
// GetAbilityHPGain read the lower end as the single bonus.
void AddToModifier(PerkAbilityModifier& m, const Perk& p) {
    m.cost += p.abCost;
    m.cooldown += p.abCooldown;
    m.aoeRadius += p.abAOERadius;
    AbilityEffect& e = m.effects;
    const AbilityEffect& pe = p.effects;
    e.damageMin += pe.damageMin;
    e.damageMax += pe.damageMax;
    e.stunChance += pe.stunChance;
    e.damageBuff += pe.damageBuff;
    e.rangeBuff += pe.rangeBuff;
    e.cooldownBuff += pe.cooldownBuff;
    e.HPGainMin += pe.HPGainMin;
    e.HPGainMax += pe.HPGainMax;
    e.slow.slowMultiplier += pe.slow.slowMultiplier;
    e.dot.interval += pe.dot.interval;
    e.dot.value += pe.dot.value;
    // A perk's duration lengthens the slow and the dot only, never the ability's main effect.
    e.slow.duration += pe.duration;
    // The perk's own slow and dot durations are not added as well: Perk::Clone has set both to the
    // effect's duration, so they would count it twice.
    e.dot.duration += pe.duration;
}

// These overloads hide that towers and weapons are keyed by prefabID but abilities by abilityID,
// which lets one template search all three lists.
int PrefabID(const PerkTowerModifier& m) {
    return m.prefabID;
}
int PrefabID(const PerkFPSWeaponModifier& m) {
    return m.prefabID;
}
int PrefabID(const PerkAbilityModifier& m) {
    return m.abilityID;
}
void SetPrefabID(PerkTowerModifier& m, int id) {
    m.prefabID = id;
}
void SetPrefabID(PerkFPSWeaponModifier& m, int id) {
    m.prefabID = id;
}
void SetPrefabID(PerkAbilityModifier& m, int id) {
    m.abilityID = id;
}

// Adds the perk to the entry of each ID it names and creates the entry on first use. A search
// precedes each insertion, so an ID gets one entry here and the lookups may stop at the first
// match. An empty itemIDList changes nothing.
template <typename M> void AddToSpecific(std::vector<M>& list, const Perk& perk) {
    for (int id : perk.itemIDList) {
        auto it = std::find_if(list.begin(), list.end(), [id](const M& m) { return PrefabID(m) == id; });
        if (it == list.end()) {
            M m;
            SetPrefabID(m, id);
            list.push_back(m);
            // push_back may move the vector's storage and invalidate the old iterator, so it is
            // taken anew from the end.
            it = list.end() - 1;
        }
        AddToModifier(*it, perk);
    }
}

// Stops at the shorter of the two lists, so a list of another length neither reads nor writes out
// of bounds.
void AddPerResource(std::vector<float>& list, const std::vector<float>& values) {
    for (size_t i = 0; i < values.size() && i < list.size(); ++i)
        list[i] += values[i];
}

} // namespace

// Carries out one purchase. Unlocks and gains happen once, while the other types add to totals
// that the getters read later. Each call adds again, which is how a repeatable perk stacks, so it
// must run exactly once per purchase.
void PerkManager::ApplyPerkEffect(const Perk& perk) {
    // Unlocking perks use only the first ID of their list. An empty list is logged and gives -1,
    // which the callers test before they ask the database.
    auto firstItem = [&perk](const char* what) -> int {
        if (perk.itemIDList.empty()) {
            Log::Warning("Perk " + std::to_string(perk.ID) + " (" + perk.name + "): no " + what + " in itemIDList");
            return -1;
        }
        return perk.itemIDList[0];
    };
    switch (perk.type) {
    case _PerkType::NewTower: {
        int id = firstItem("tower");
        if (UnitTower* tower = id >= 0 ? Kelvo::GetDBTower(id) : nullptr) {
            // Recorded here as well as handed to the build manager, so GetUnlockedTowerList can
            // still name the tower afterwards. The list holds database pointers, not copies.
            unlockedTowerList.push_back(tower);
            BuildManager::AddNewTower(tower);
        }
        break;
    }
    case _PerkType::NewAbility: {
        int id = firstItem("ability");
        if (Ability* ability = id >= 0 ? Kelvo::GetDBAbility(id) : nullptr) {
            unlockedAbilityList.push_back(ability);
            // Does nothing while there is no ability manager. In that case the entry in
            // unlockedAbilityList serves, since AbilityManager::Init reads it and skips abilities
            // it already lists.
            AbilityManager::AddNewAbility(*ability);
        }
        break;
    }
    case _PerkType::NewFPSWeapon: {
        int id = firstItem("weapon");
        FPSWeapon* weapon = id >= 0 ? Kelvo::GetDBFpsWeapon(id) : nullptr;
        if (weapon) {
            unlockedWeaponList.push_back(weapon);
            // The hook may be unset; the weapon then stays available through GetUnlockedWeaponList
            // only.
            if (PowerHooks::addNewWeapon)
                PowerHooks::addNewWeapon(weapon);
        }
        break;
    }
    case _PerkType::GainLife:
        // Draws between value and valueAlt and drops the fraction, so a draw of 3.8 gives 3 lives.
        GameControl::GainLife(static_cast<int>(world().random.Range(perk.value, perk.valueAlt)));
        break;
    case _PerkType::LifeCap:
        // The fraction is dropped at each purchase, before adding: a repeatable perk with 1.5
        // bought twice raises the cap by 2, not 3.
        lifeCap += static_cast<int>(perk.value);
        // Brings the shown life cap up to date.
        GameControl::GainLife(0);
        break;
    case _PerkType::LifeRegen:
        lifeRegen += perk.value;
        break;
    case _PerkType::LifeWaveClearedBonus:
        lifeWaveClearedBonus += static_cast<int>(perk.value);
        break;
    case _PerkType::GainRsc: {
        // Resources are whole numbers, so each gain is cut toward zero: {10.9, 0.5} pays {10, 0}.
        std::vector<int> amounts;
        for (float v : perk.valueRscList)
            amounts.push_back(static_cast<int>(v));
        ResourceManager::GainResource(amounts, nullptr, false);
        break;
    }
    case _PerkType::RscRegen:
        AddPerResource(rscRegen, perk.valueRscList);
        break;
    case _PerkType::RscGain:
        AddPerResource(rscGain, perk.valueRscList);
        break;
    case _PerkType::RscCreepKilledGain:
        AddPerResource(rscCreepKilledGain, perk.valueRscList);
        break;
    case _PerkType::RscWaveClearedGain:
        AddPerResource(rscWaveClearedGain, perk.valueRscList);
        break;
    case _PerkType::RscResourceTowerGain:
        AddPerResource(rscRscTowerGain, perk.valueRscList);
        break;
    case _PerkType::Tower:
        // Global perks go into one modifier that every tower getter adds in; the specific ones
        // below reach only the IDs they name.
        AddToModifier(globalTowerModifier, perk);
        break;
    case _PerkType::TowerSpecific:
        AddToSpecific(towerModifierList, perk);
        break;
    case _PerkType::Ability:
        AddToModifier(globalAbilityModifier, perk);
        break;
    case _PerkType::AbilitySpecific:
        AddToSpecific(abilityModifierList, perk);
        break;
    case _PerkType::FPSWeapon:
        AddToModifier(globalFPSWeaponModifier, perk);
        break;
    case _PerkType::FPSWeaponSpecific:
        AddToSpecific(FPSWeaponModifierList, perk);
        break;
    case _PerkType::EnergyRegen:
        // Added to the base rate at each fixed step by AbilityManager::GetEnergyRate. A base of 2
        // and a perk of 0.5 charge 2.5 energy per second.
        energyRegen += perk.value;
        break;
    case _PerkType::EnergyIncreaseCap:
        // Raises the size of the pool, not its content: GetEnergyFull grows at once and the added
        // room fills by regeneration or gains.
        energyCap += perk.value;
        break;
    case _PerkType::EnergyCreepKilledBonus:
        energyCreepKilledBonus += perk.value;
        break;
    case _PerkType::EnergyWaveClearedBonus:
        energyWaveClearedBonus += perk.value;
        break;
    }
}

std::vector<UnitTower*> PerkManager::GetUnlockedTowerList() {
    return instance ? instance->unlockedTowerList : std::vector<UnitTower*>{};
}
std::vector<Ability*> PerkManager::GetUnlockedAbilityList() {
    return instance ? instance->unlockedAbilityList : std::vector<Ability*>{};
}
std::vector<FPSWeapon*> PerkManager::GetUnlockedWeaponList() {
    return instance ? instance->unlockedWeaponList : std::vector<FPSWeapon*>{};
}

// Never fails: an ID without an entry gets the empty modifier, so callers can add the result
// without a test. The reference points into the list and should be used at once, as a later
// specific perk may move the entries.
const PerkTowerModifier& PerkManager::TowerModifier(int towerID) const {
    for (const PerkTowerModifier& m : towerModifierList) {
        if (m.prefabID == towerID)
            return m;
    }
    return emptyTowerModifier;
}

const PerkFPSWeaponModifier& PerkManager::WeaponModifier(int weaponID) const {
    for (const PerkFPSWeaponModifier& m : FPSWeaponModifierList) {
        if (m.prefabID == weaponID)
            return m;
    }
    return emptyFPSWeaponModifier;
}

const PerkAbilityModifier& PerkManager::AbilityModifier(int abilityID) const {
    for (const PerkAbilityModifier& m : abilityModifierList) {
        if (m.abilityID == abilityID)
            return m;
    }
    return emptyAbilityModifier;
}

// Defines a getter that adds the global and the tower's own bonus: 0.1 for all towers and 0.2 for
// this one give 0.3. Without a manager it is 0, no bonus. The field argument may be a path such as
// stats.crit.chance.
#define VH_TOWER_FIELD(getter, field)                                                                                  \
    float PerkManager::getter(int towerID) {                                                                           \
        if (!instance)                                                                                                 \
            return 0.0f;                                                                                               \
        return instance->globalTowerModifier.field + instance->TowerModifier(towerID).field;                           \
    }

// A new tower getter needs its line here and its field summed in AddToModifier or AddToStats;
// otherwise it keeps returning the starting value.
VH_TOWER_FIELD(GetTowerHP, HP)
VH_TOWER_FIELD(GetTowerHPRegen, HPRegen)
VH_TOWER_FIELD(GetTowerHPStagger, HPStagger)
VH_TOWER_FIELD(GetTowerShield, shield)
VH_TOWER_FIELD(GetTowerShieldRegen, shieldRegen)
VH_TOWER_FIELD(GetTowerShieldStagger, shieldStagger)
VH_TOWER_FIELD(GetTowerBuildCost, buildCost)
VH_TOWER_FIELD(GetTowerUpgradeCost, upgradeCost)
VH_TOWER_FIELD(GetTowerDamage, stats.damageMin)
VH_TOWER_FIELD(GetTowerCD, stats.cooldown)
VH_TOWER_FIELD(GetTowerClipSize, stats.clipSize)
VH_TOWER_FIELD(GetTowerReloadDuration, stats.reloadDuration)
VH_TOWER_FIELD(GetTowerRange, stats.range)
VH_TOWER_FIELD(GetTowerAOERadius, stats.aoeRadius)
VH_TOWER_FIELD(GetTowerHit, stats.hit)
VH_TOWER_FIELD(GetTowerCritChance, stats.crit.chance)
VH_TOWER_FIELD(GetTowerCritMultiplier, stats.crit.dmgMultiplier)
VH_TOWER_FIELD(GetTowerShieldBreakMultiplier, stats.shieldBreak)
VH_TOWER_FIELD(GetTowerShieldPierceMultiplier, stats.shieldPierce)

#undef VH_TOWER_FIELD

#define VH_WEAPON_FIELD(getter, field)                                                                                 \
    float PerkManager::getter(int weaponID) {                                                                          \
        if (!instance)                                                                                                 \
            return 0.0f;                                                                                               \
        return instance->globalFPSWeaponModifier.stats.field + instance->WeaponModifier(weaponID).stats.field;         \
    }

VH_WEAPON_FIELD(GetFPSWeaponDamage, damageMin)
VH_WEAPON_FIELD(GetFPSWeaponCD, cooldown)
VH_WEAPON_FIELD(GetFPSWeaponClipSize, clipSize)
VH_WEAPON_FIELD(GetFPSWeaponReloadDuration, reloadDuration)
VH_WEAPON_FIELD(GetFPSWeaponAOERadius, aoeRadius)
VH_WEAPON_FIELD(GetFPSWeaponShieldBreak, shieldBreak)
VH_WEAPON_FIELD(GetFPSWeaponShieldPierce, shieldPierce)
VH_WEAPON_FIELD(GetFPSWeaponCritChance, crit.chance)
VH_WEAPON_FIELD(GetFPSWeaponCritMultiplier, crit.dmgMultiplier)

#undef VH_WEAPON_FIELD

#define VH_ABILITY_FIELD(getter, field)                                                                                \
    float PerkManager::getter(int abilityID) {                                                                         \
        if (!instance)                                                                                                 \
            return 0.0f;                                                                                               \
        return instance->globalAbilityModifier.field + instance->AbilityModifier(abilityID).field;                     \
    }

VH_ABILITY_FIELD(GetAbilityCost, cost)
VH_ABILITY_FIELD(GetAbilityCooldown, cooldown)
VH_ABILITY_FIELD(GetAbilityAOERadius, aoeRadius)
VH_ABILITY_FIELD(GetAbilityDuration, effects.duration)
VH_ABILITY_FIELD(GetAbilityDamage, effects.damageMin)
VH_ABILITY_FIELD(GetAbilityStunChance, effects.stunChance)
VH_ABILITY_FIELD(GetAbilityDamageBuff, effects.damageBuff)
VH_ABILITY_FIELD(GetAbilityRangeBuff, effects.rangeBuff)
VH_ABILITY_FIELD(GetAbilityCooldownBuff, effects.cooldownBuff)
VH_ABILITY_FIELD(GetAbilityHPGain, effects.HPGainMin)

#undef VH_ABILITY_FIELD

Slow PerkManager::GetAbilitySlowMultiplier(int abilityID) {
    // A static getter may be called in a level without perks, so it answers with the neutral slow.
    if (!instance)
        return ZeroSlow();
    const AbilityEffect& g = instance->globalAbilityModifier.effects;
    const AbilityEffect& s = instance->AbilityModifier(abilityID).effects;
    // Both parts are plain sums, as in SumSlow, but taken from the ability effects instead of the
    // unit stats.
    return {g.slow.slowMultiplier + s.slow.slowMultiplier, g.slow.duration + s.slow.duration};
}
Dot PerkManager::GetAbilityDotMultiplier(int abilityID) {
    if (!instance)
        return {};
    const AbilityEffect& g = instance->globalAbilityModifier.effects;
    const AbilityEffect& s = instance->AbilityModifier(abilityID).effects;
    return {g.dot.duration + s.dot.duration, g.dot.interval + s.dot.interval, g.dot.value + s.dot.value};
}

float PerkManager::GetTowerDodge(int) {
    return 0.0f;
}

Stun PerkManager::GetTowerStunMultiplier(int towerID) {
    if (!instance)
        return {};
    return SumStun(instance->globalTowerModifier.stats, instance->TowerModifier(towerID).stats);
}
Slow PerkManager::GetTowerSlowMultiplier(int towerID) {
    if (!instance)
        return ZeroSlow();
    return SumSlow(instance->globalTowerModifier.stats, instance->TowerModifier(towerID).stats);
}
Dot PerkManager::GetTowerDotMultiplier(int towerID) {
    if (!instance)
        return {};
    return SumDot(instance->globalTowerModifier.stats, instance->TowerModifier(towerID).stats);
}
InstantKill PerkManager::GetTowerInstantKillMultiplier(int towerID) {
    if (!instance)
        return ZeroInstantKill();
    return SumInstantKill(instance->globalTowerModifier.stats, instance->TowerModifier(towerID).stats);
}

Stun PerkManager::GetFPSWeaponStunMultiplier(int weaponID) {
    if (!instance)
        return {};
    return SumStun(instance->globalFPSWeaponModifier.stats, instance->WeaponModifier(weaponID).stats);
}
Slow PerkManager::GetFPSWeaponSlowMultiplier(int weaponID) {
    if (!instance)
        return ZeroSlow();
    return SumSlow(instance->globalFPSWeaponModifier.stats, instance->WeaponModifier(weaponID).stats);
}
Dot PerkManager::GetFPSWeaponDotMultiplier(int weaponID) {
    if (!instance)
        return {};
    return SumDot(instance->globalFPSWeaponModifier.stats, instance->WeaponModifier(weaponID).stats);
}
InstantKill PerkManager::GetFPSWeaponInstantKillMultiplier(int weaponID) {
    if (!instance)
        return ZeroInstantKill();
    return SumInstantKill(instance->globalFPSWeaponModifier.stats, instance->WeaponModifier(weaponID).stats);
}

int PerkManager::GetLifeCapModifier() {
    return instance ? instance->lifeCap : 0;
}
float PerkManager::GetLifeRegenModifier() {
    return instance ? instance->lifeRegen : 0.0f;
}
int PerkManager::GetLifeWaveClearedModifier() {
    return instance ? instance->lifeWaveClearedBonus : 0;
}
std::vector<float> PerkManager::GetRscRegen() {
    return instance ? instance->rscRegen : std::vector<float>{};
}
namespace {
// What the resource modifiers read without a perk manager: no bonus.
const std::vector<float> kNoRscModifier;
} // namespace

// This and the three getters below return references, to avoid copying a list at each call; hence
// the shared empty list, which lives long enough to be referred to. Callers must accept a size of
// 0, and must not hold the reference once the manager is gone.
const std::vector<float>& PerkManager::GetRscGain() {
    return instance ? instance->rscGain : kNoRscModifier;
}
const std::vector<float>& PerkManager::GetRscCreepKilled() {
    return instance ? instance->rscCreepKilledGain : kNoRscModifier;
}
const std::vector<float>& PerkManager::GetRscWaveCleared() {
    return instance ? instance->rscWaveClearedGain : kNoRscModifier;
}
const std::vector<float>& PerkManager::GetRscTowerGain() {
    return instance ? instance->rscRscTowerGain : kNoRscModifier;
}
float PerkManager::GetEnergyRegenModifier() {
    return instance ? instance->energyRegen : 0.0f;
}
float PerkManager::GetEnergyCapModifier() {
    return instance ? instance->energyCap : 0.0f;
}
float PerkManager::GetEnergyCreepKilledModifier() {
    return instance ? instance->energyCreepKilledBonus : 0.0f;
}
float PerkManager::GetEnergyWaveClearedModifier() {
    return instance ? instance->energyWaveClearedBonus : 0.0f;
}

Stun PerkManager::ModifyStunWithPerkBonus(Stun stun, int ID, int type) {
    Stun m = type == 0 ? GetTowerStunMultiplier(ID) : type == 1 ? GetFPSWeaponStunMultiplier(ID) : Stun{};
    stun.chance *= 1.0f + m.chance;
    stun.duration *= 1.0f + m.duration;
    return stun;
}

// Here any type other than 0 and 1 means an ability, and ID is then an ability ID.
Slow PerkManager::ModifySlowWithPerkBonus(Slow slow, int ID, int type) {
    Slow m = type == 0   ? GetTowerSlowMultiplier(ID)
             : type == 1 ? GetFPSWeaponSlowMultiplier(ID)
                         : GetAbilitySlowMultiplier(ID);
    // The factor is the one number a bonus makes smaller: 0.5 with a bonus of 0.2 becomes 0.5 *
    // 0.8 = 0.4. The duration grows as usual, 5 seconds with 0.2 to 6.
    slow.slowMultiplier *= 1.0f - m.slowMultiplier;
    slow.duration *= 1.0f + m.duration;
    return slow;
}

// Chooses the source by type as the slow does. Duration and value are scaled separately, so a
// value of 10 with a bonus of 0.2 becomes 12; the interval is passed through unchanged.
Dot PerkManager::ModifyDotWithPerkBonus(Dot dot, int ID, int type) {
    Dot m = type == 0   ? GetTowerDotMultiplier(ID)
            : type == 1 ? GetFPSWeaponDotMultiplier(ID)
                        : GetAbilityDotMultiplier(ID);
    dot.duration *= 1.0f + m.duration;
    dot.value *= 1.0f + m.value;
    return dot;
}

// Only towers and weapons have this bonus. For other types the zero bonus returns the argument
// unchanged, while a weapon chance of 0.1 with a bonus of 0.5 becomes 0.15.
InstantKill PerkManager::ModifyInstantKillWithPerkBonus(InstantKill instantKill, int ID, int type) {
    InstantKill m = type == 0   ? GetTowerInstantKillMultiplier(ID)
                    : type == 1 ? GetFPSWeaponInstantKillMultiplier(ID)
                                : ZeroInstantKill();
    instantKill.chance *= 1.0f + m.chance;
    instantKill.HPThreshold *= 1.0f + m.HPThreshold;
    return instantKill;
}

} // namespace vh
