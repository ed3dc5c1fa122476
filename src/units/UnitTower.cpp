/*
 * Carries a tower from placement to removal: its price, construction, upgrades, periodic work and
 * drag-and-drop preview. InitTower sizes the cost lists and starts the routine for the tower's
 * type, while Build and UnBuild run the Building routine beside it. The area, resource and mine
 * routines hold back while `construction` is set, so they may start before the tower is finished.
 * An upgrade first steps through the tower's own stats, and only from the last one to a new tower
 * object that takes over the instance number, node and value. Sale and destruction both end in
 * RemoveFromGame, which frees the platform node.
 */
#include "units/UnitTower.h"

#include "building/BuildManager.h"
#include "building/PlatformTD.h"
#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "core/ResourceManager.h"
#include "platform/Log.h"
#include "platform/Mathf.h"
#include "platform/NumberFormat.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UIEventSystem.h"
#include "powers/PerkManager.h"
#include "ui/IndicatorControl.h"

#include <algorithm>
#include <deque>

namespace vh {

void UnitTower::Awake() {
    isTower = true;
    sceneObject().layer = Kelvo::GetLayerTower();
    CreateUnit();
    // Dropping empty entries closes the gaps, so ReadyToBeUpgrade can tell the number of choices
    // from indexes 0 and 1. A tower set up without stats gets one default level.
    std::erase_if(nextLevelTowerList, [](const Ref<UnitTower>& t) { return !t; });
    if (stats.empty())
        stats.emplace_back();
}

// Layer numbers become bits here: if the two creep layers were 8 and 9, Hybrid would give 256 |
// 512 = 768.
uint32_t UnitTower::TargetMaskFor() const {
    const uint32_t creep = 1u << Kelvo::GetLayerCreep();
    const uint32_t flying = 1u << Kelvo::GetLayerCreepF();
    switch (targetMode) {
    case _TargetMode::Air:
        return flying;
    case _TargetMode::Ground:
        return creep;
    case _TargetMode::Hybrid:
        break;
    }
    return creep | flying;
}

// Must run before Build, which reads the active stat. When one tower replaces another it receives
// the old instance number, so its effects carry the same effectID as before.
void UnitTower::InitTower(int ID) {
    Init();
    instanceID = ID;
    const size_t rscCount = static_cast<size_t>(ResourceManager::GetResourceCount());
    for (UnitStat& s : stats) {
        s.slow.effectID = instanceID;
        s.dot.effectID = instanceID;
        s.buff.effectID = instanceID;
        // Each list gets one entry per resource, missing ones as 0. This comes before `value` is
        // copied below, so the value has the full length too.
        s.rscGain.resize(rscCount, 0);
        s.cost.resize(rscCount, 0);
    }
    value = ActiveStat().cost;
    // Every type but Block starts its routine at once, even though construction normally follows.
    switch (type) {
    case _TowerType::Turret:
        maskTarget = TargetMaskFor();
        StartRoutine(ScanForTargetRoutine());
        StartRoutine(TurretRoutine());
        break;
    case _TowerType::AOE:
        maskTarget = TargetMaskFor();
        StartRoutine(AOERoutine());
        break;
    case _TowerType::Support:
        maskTarget = 1u << Kelvo::GetLayerTower();
        StartRoutine(SupportRoutine());
        break;
    case _TowerType::Resource:
        StartRoutine(ResourceRoutine());
        break;
    case _TowerType::Mine:
        StartRoutine(MineRoutine());
        break;
    case _TowerType::Block:
        break;
    }
}

void UnitTower::Build(bool isUpgrade) {
    StartRoutine(Building(isUpgrade, ActiveStat().buildDuration, false));
}

void UnitTower::UnBuild() {
    StartRoutine(Building(false, ActiveStat().unBuildDuration, true));
}

void UnitTower::Sell() {
    if (canBeSold)
        UnBuild();
}

void UnitTower::ShowRenderers(bool shown) {
    for (Renderer* r : sceneObject().GetComponentsInChildren<Renderer>(true))
        r->SetEnabled(shown);
}

// Shared by building, upgrading and selling; `reverse` selects the sale. Progress runs 0 to 1 when
// building and 1 to 0 when selling: after 1 s of a 4 s job it is 0.25 or 0.75.
Routine UnitTower::Building(bool isUpgrade, float duration, bool reverse) {
    construction = reverse ? _Construction::Deconstructing : _Construction::Constructing;
    float elapsed = 0.0f;
    buildProgress = 0.0f;
    if (hideWhenBuilding)
        ShowRenderers(false);
    if (isUpgrade)
        Kelvo::OnTowerUpgrading(this);
    else
        Kelvo::OnTowerConstructing(this);
    if (SceneObject* eff = buildingEffect.Get())
        ObjectPoolManager::Spawn(eff, transform().position(), transform().rotation(),
                                 destroyBuildingEffect ? destroyBuildingDuration : -1.0f);

    // Time starts to count only after this frame and the first one waited for in the loop, so
    // neither the starting frame nor the animation's frame adds to `elapsed`.
    co_await NextFrame();
    if (reverse)
        PlayAnimDeconstruct();
    else
        PlayAnimConstruct();

    for (;;) {
        co_await NextFrame();
        elapsed += world().time.deltaTime;
        // A zero duration would divide by zero, so it reads as complete. The loop still lasts
        // until some frame time has passed, because the test below is strict.
        buildProgress = duration > 0.0f ? (reverse ? (duration - elapsed) / duration : elapsed / duration) : 1.0f;
        if (elapsed > duration)
            break;
    }
    buildProgress = 1.0f;
    // Cleared before the callbacks, so listeners already find the tower out of construction.
    construction = _Construction::None;
    if (!reverse) {
        ShowRenderers(true);
        if (isUpgrade)
            Kelvo::OnTowerUpgraded(this);
        else
            Kelvo::OnTowerConstructed(this);
        if (SceneObject* eff = builtEffect.Get())
            ObjectPoolManager::Spawn(eff, transform().position(), transform().rotation(),
                                     destroyBuiltEffect ? destroyBuiltDuration : -1.0f);
    } else {
        // The refund is paid before RemoveFromGame takes the tower out of play.
        ResourceManager::GainResource(GetValue());
        Kelvo::OnTowerSold(this);
        RemoveFromGame();
    }
}

float UnitTower::GetBuildCostMultiplier() const {
    return 1.0f - PerkManager::GetTowerBuildCost(prefabID);
}

float UnitTower::GetUpgradeCostMultiplier() const {
    return 1.0f - PerkManager::GetTowerUpgradeCost(prefabID);
}

// The preview answers with the price of building it, a placed tower with the price of its next
// step: the next stat if there is one, otherwise the first level of the chosen successor. With
// neither, the list comes back empty. `ID` matters only for successors.
std::vector<int> UnitTower::GetCost(int ID) const {
    float m;
    std::vector<int> cost;
    if (isSampleTower) {
        m = GetBuildCostMultiplier();
        cost = ActiveStat().cost;
    } else {
        m = GetUpgradeCostMultiplier();
        // The size is cast to int before 1 is taken off; as an unsigned number an empty list would
        // wrap round to a huge one.
        if (currentActiveStat < static_cast<int>(stats.size()) - 1) {
            cost = stats[currentActiveStat + 1].cost;
        } else if (ID >= 0 && ID < static_cast<int>(nextLevelTowerList.size()) && nextLevelTowerList[ID]) {
            cost = nextLevelTowerList[ID]->GetBaseStats().cost;
        } else {
            Log::Info("no next level tower?");
        }
    }
    // A template that never entered play may still hold a short or long list.
    if (!cost.empty())
        cost.resize(static_cast<size_t>(ResourceManager::GetResourceCount()), 0);
    // A perk value of 0.2 gives a multiplier of 0.8, so a cost of 100 becomes 80. Rounding keeps a
    // product such as 79.99999 from dropping to 79.
    for (int& c : cost)
        c = Mathf::RoundToInt(static_cast<float>(c) * m);
    return cost;
}

// Refunds are cut down to whole units, not rounded: 75 at a ratio of 0.5 is 37.5 and pays 37.
std::vector<int> UnitTower::GetValue() const {
    const float ratio = GameControl::GetSellTowerRefundRatio();
    std::vector<int> out(value.size());
    for (size_t i = 0; i < value.size(); ++i)
        out[i] = static_cast<int>(static_cast<float>(value[i]) * ratio);
    return out;
}

// Lists of different lengths are allowed: `value` grows to the longer one and entries absent from
// `list` stay as they are.
void UnitTower::AddValue(const std::vector<int>& list) {
    if (value.size() < list.size())
        value.resize(list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i)
        value[i] += list[i];
}

// Returns how many upgrade choices to offer. A remaining stat of its own is always a single choice
// and hides the successors until the last stat is reached.
int UnitTower::ReadyToBeUpgrade() const {
    if (currentActiveStat < static_cast<int>(stats.size()) - 1)
        return 1;
    if (nextLevelTowerList.size() > 1 && nextLevelTowerList[1])
        return 2;
    if (!nextLevelTowerList.empty() && nextLevelTowerList[0])
        return 1;
    return 0;
}

// An empty string means success; otherwise the text says why nothing happened. The cost must be
// read before the step is taken, because GetCost looks one step ahead of the current stat.
std::string UnitTower::Upgrade(int ID) {
    const bool lastStat = currentActiveStat >= static_cast<int>(stats.size()) - 1;
    if (nextLevelTowerList.empty() && lastStat)
        return "Tower is at maximum level!";
    const std::vector<int> cost = GetCost(ID);
    // Anything but -1 is a price that cannot be paid, an unreadable one (-99) included.
    if (ResourceManager::HasSufficientResource(cost) != -1)
        return "Insufficient Resource";
    ResourceManager::SpendResource(cost);
    if (!lastStat)
        return UpgradeToNextStat();
    return UpgradeToNextTower(ID);
}

std::string UnitTower::UpgradeToNextStat() {
    level += 1;
    currentActiveStat += 1;
    // The units this tower buffs held the old level's values.
    RefreshBuffed();
    // Adds the listed cost of the level just entered, without the perk discount. It has to follow
    // the change of currentActiveStat, or the old level would be counted twice.
    AddValue(ActiveStat().cost);
    Build(true);
    return "";
}

std::string UnitTower::UpgradeToNextTower(int ID) {
    if (nextLevelTowerList.empty())
        return "";
    ID = std::clamp(ID, 0, static_cast<int>(nextLevelTowerList.size()) - 1);
    UnitTower* templ = nextLevelTowerList[ID].Get();
    if (!templ)
        return "";
    // The successor is a separate object at the same place, and this tower is destroyed at the
    // end.
    UnitTower* next = Instantiate(*templ, transform().position(), transform().rotation());
    if (!next)
        return "";
    next->sceneObject().SetActive(true);
    next->InitTower(instanceID);
    next->SetPlatform(occupiedPlatform.Get(), occupiedNode);
    // InitTower has just set the successor's value to its own cost, so this adds the past on top:
    // 150 spent here and a successor costing 200 make 350. Called before InitTower, it would be
    // overwritten.
    next->AddValue(value);
    next->level = level + 1;
    next->Build(true);
    GameControl::SelectTower(next);
    // The node now belongs to the new tower.
    occupiedPlatform = nullptr;
    occupiedNode = -1;
    IndicatorControl::TowerRemoved(this);
    // The old tower leaves without Destroyed(): its buffs go now, before the new tower starts buffing.
    UnbuffAll();
    world().Destroy(&sceneObject());
    return "";
}

// A preview does not go through InitTower here, so its cost lists are sized separately for
// GetCost. It waits far above the field until a drag moves it.
void UnitTower::SetAsSampleTower(UnitTower* tower) {
    srcTower = tower;
    isSampleTower = true;
    transform().SetPosition({0.0f, 99999.0f, 0.0f});
    const size_t rscCount = static_cast<size_t>(ResourceManager::GetResourceCount());
    for (UnitStat& s : stats)
        s.cost.resize(rscCount, 0);
}

void UnitTower::SetPlatform(PlatformTD* platform, int node) {
    occupiedPlatform = platform;
    occupiedNode = node;
}

void UnitTower::ChangeScanAngle(int angle) {
    Unit::ChangeScanAngle(angle);
    IndicatorControl::TowerScanAngleChanged(this);
}

void UnitTower::Destroyed(float) {
    if (destroyed)
        return;
    // Set before the callback, so a listener that destroys the tower again returns at the check
    // above.
    destroyed = true;
    Kelvo::OnUnitTowerDestroyed(this);
    RemoveFromGame();
}

// Also reached directly by a finished sale, which skips Destroyed and its event; hence the flag is
// set here as well.
void UnitTower::RemoveFromGame() {
    IndicatorControl::TowerRemoved(this);
    destroyed = true;
    // The node index is needed to free the node, so both fields are reset only afterwards.
    if (PlatformTD* platform = occupiedPlatform.Get())
        platform->UnbuildTower(occupiedNode);
    occupiedPlatform = nullptr;
    occupiedNode = -1;
    Unit::Destroyed(PlayAnimDestroyed());
}

void UnitTower::HitAllInRange(float radius, uint32_t mask) {
    // The units hit are gathered into lists kept from hit to hit, so an area hit costs no heap once warm; one
    // list per nesting depth, should a hit ever set off another (a deque keeps the outer lists in place).
    static std::deque<std::vector<Unit*>> lists;
    static size_t depth = 0;
    // Depth grows by one per nested call, so at most one list is missing here.
    if (depth == lists.size())
        lists.emplace_back();
    std::vector<Unit*>& hit = lists[depth];
    // Counts this call as active for as long as it runs and steps back on every way out, so a
    // nested call takes the next list and leaves the one being walked alone.
    struct Nested {
        size_t& depth;
        explicit Nested(size_t& d) : depth(d) { ++depth; }
        ~Nested() { --depth; }
    } nested(depth);
    Kelvo::GetUnitInRange(transform().position(), radius, 0.0f, LayerMask::FromBits(mask), hit);
    for (Unit* unit : hit) {
        AttackInstance attack(this, unit);
        attack.Process();
        unit->ApplyEffect(attack);
    }
}

// The first hit comes one cooldown after the start. A cooldown that runs out during a stun or
// construction is not restarted: the hit follows in the first free frame. The cooldown is read
// anew for each wait, so changes count from the next one.
Routine UnitTower::AOERoutine() {
    co_await WaitSeconds(GetCooldown());
    for (;;) {
        while (stunned || IsInConstruction())
            co_await NextFrame();
        HitAllInRange(GetRange(), maskTarget);
        SpawnEffectObject();
        co_await WaitSeconds(GetCooldown());
    }
}

Routine UnitTower::ResourceRoutine() {
    co_await WaitSeconds(GetCooldown());
    for (;;) {
        while (stunned || IsInConstruction())
            co_await NextFrame();
        SpawnEffectObject();
        const std::vector<float> mul = PerkManager::GetRscTowerGain();
        ResourceManager::GainResource(GetResourceGain(), &mul);
        co_await WaitSeconds(GetCooldown());
    }
}

// Looks for ground creeps ten times a second. GetRange is the trigger distance and GetAOERadius
// the blast, so the two may differ. The mine goes off once and destroys itself.
Routine UnitTower::MineRoutine() {
    // Mines never see flying creeps.
    const uint32_t mask = 1u << Kelvo::GetLayerCreep();
    while (!destroyed) {
        co_await WaitSeconds(0.1f);
        // The tower may have been sold or destroyed during the wait, so the flag is tested again.
        if (destroyed || IsInConstruction())
            continue;
        if (Physics::Get(world()).CheckSphere(transform().position(), GetRange(), LayerMask::FromBits(mask))) {
            HitAllInRange(GetAOERadius(), mask);
            SpawnEffectObject();
            Destroyed(0.0f);
            co_return;
        }
    }
}

void UnitTower::StartDragNDrop(int pointerID) {
    StartRoutine(DragNDropRoutine(pointerID));
}

Routine UnitTower::DragNDropRoutine(int pointerID) {
    GameControl::SelectTower(this);
    // A button press is reported for one frame only, so after this wait a click made in the
    // starting frame cannot also end the drag.
    co_await NextFrame();
    Kelvo::OnDragNDrop(true);
    inDragNDropRoutine = true;
    World& w = world();
    // The flag is shared by all towers; ExitDragNDrop clears it and the loop stops at its next
    // pass without building.
    while (inDragNDropRoutine) {
        if (w.input.GetActionDown(InputAction::Cancel))
            break;
        const Vector3 cursor = pointerID < 0 ? w.input.mousePosition() : Kelvo::GetTouchPosition(pointerID);
        // The preview stands in for srcTower, so the point is checked for that tower's prefab.
        const BuildInfo bInfo = BuildManager::CheckBuildPoint(cursor, srcTower ? srcTower->prefabID : prefabID);
        if (bInfo.status == _TileStatus::NoPlatform) {
            if (Camera* cam = Camera::main(w)) {
                const Ray ray = cam->ScreenPointToRay(cursor);
                RaycastHit hit;
                if (Physics::Get(w).Raycast(ray, hit))
                    transform().SetPosition(hit.point);
                else
                    transform().SetPosition(ray.origin + ray.direction * 30.0f);
            }
        } else {
            transform().SetPosition(bInfo.position);
            if (bInfo.platform)
                transform().SetRotation(bInfo.platform->transform().rotation());
        }
        IndicatorControl::SetBuildTileIndicator(bInfo);

        bool end = false;
        bool tryBuild = false;
        // With a mouse, the left button places and the right one cancels; with a touch, lifting
        // the finger places. Over the UI the drag ends without building.
        if (pointerID < 0) {
            if (w.input.GetMouseButtonDown(0)) {
                end = true;
                tryBuild = !UIEventSystem::Get(w).IsPointerOverUI(UIEventSystem::kMousePointerId);
            } else if (w.input.GetMouseButtonDown(1)) {
                end = true;
            }
        } else if (Kelvo::IsTouchEnding(pointerID)) {
            end = true;
            tryBuild = !UIEventSystem::Get(w).IsPointerOverUI(pointerID);
        }
        if (tryBuild) {
            // Builds from the source tower, not from this preview. A non-empty answer is the
            // reason for refusal, and the drag ends either way.
            const std::string msg = BuildManager::BuildTower(srcTower.Get(), bInfo);
            if (!msg.empty())
                Kelvo::OnGameMessage(msg);
        }
        if (end)
            break;
        co_await NextFrame();
    }
    inDragNDropRoutine = false;
    Kelvo::OnDragNDrop(false);
    IndicatorControl::SetDragNDropPhase(false);
    sceneObject().SetActive(false);
}

// Uses the getters rather than the raw stat for its numbers, and leaves out lines for effects the
// tower lacks.
std::string UnitTower::GetDespStats() const {
    const UnitStat& s = ActiveStat();
    if (s.useCustomDesp)
        return s.desp;
    std::string text;
    switch (type) {
    case _TowerType::Turret:
    case _TowerType::AOE:
    case _TowerType::Mine: {
        const float dmgMin = GetDamageMin();
        const float dmgMax = GetDamageMax();
        const float cd = GetCooldown();
        if (dmgMax > 0.0f) {
            // Average damage over cooldown, cut to a whole number: 5 to 6 damage every 1 s is 5.5,
            // shown as 5.
            const int dps = static_cast<int>((dmgMin + dmgMax) * 0.5f / cd);
            if (dmgMin == dmgMax)
                text = "Damage:  " + FormatNumber(dmgMax, "f0");
            else
                text = "Damage:  " + FormatNumber(dmgMin, "f0") + "-" + FormatNumber(dmgMax, "f0");
            text += "\nDamage Per Second:  " + std::to_string(dps) + " dps";
        }
        if (GetAOERadius() > 0.0f)
            text += " (AOE)";
        if (type != _TowerType::Mine && cd > 0.0f)
            text += "\nCooldown:\t " + FormatNumber(cd, "f1") + "s";
        if (!text.empty())
            text += "\n";
        if (GetCritChance() > 0.0f)
            text += "\n" + FormatNumber(GetCritChance() * 100.0f, "f0") + "% Chance to X2 Damage";
        const Stun stun = GetStun();
        if (stun.IsValid())
            text += "\n" + FormatNumber(stun.chance * 100.0f, "f0") + "% Chance to stuns target";
        const Slow slow = GetSlow();
        // The multiplier is the speed that remains, so 0.7 is shown as a slow of 30%.
        if (slow.IsValid())
            text += "\nSlows target  " + FormatDefault(100.0f - slow.slowMultiplier * 100.0f) + "%  for " +
                    FormatNumber(slow.duration, "f1") + " seconds";
        const Dot dot = GetDot();
        if (dot.GetTotalDamage() > 0.0f)
            text += "\nDamage target by " + FormatNumber(dot.GetTotalDamage(), "f0") + " over " +
                    FormatNumber(dot.duration, "f0") + "s";
        if (DamageShieldOnly())
            text += "\nDamage target's shield only";
        if (GetShieldBreak() > 0.0f)
            text += "\n" + FormatNumber(GetShieldBreak() * 100.0f, "f0") + "% Chance to break shield";
        if (GetShieldPierce() > 0.0f)
            text += "\n" + FormatNumber(GetShieldPierce() * 100.0f, "f0") + "% Chance to pierce shield";
        const InstantKill kill = GetInstantKill();
        if (kill.IsValid())
            text += "\n" + FormatNumber(kill.chance * 100.0f, "f0") + "% Chance to kill target instantly";
        break;
    }
    case _TowerType::Support: {
        const vh::Buff& b = GetBuff();
        auto line = [&text](const char* label, float v) {
            if (v > 0.0f)
                text += label + FormatNumber(v * 100.0f, "f0") + "%";
        };
        line("Damage Buff: ", b.damageBuff);
        line("\nCooldown Buff: ", b.cooldownBuff);
        line("\nRange Buff: ", b.rangeBuff);
        line("\nCritical Buff: ", b.criticalBuff);
        line("\nHit Buff: ", b.hitBuff);
        line("\nDodge Buff: ", b.dodgeBuff);
        if (!text.empty())
            text += "\n";
        if (b.regenHP > 0.0f) {
            float a = b.regenHP;
            float every = 1.0f;
            // Less than 1 HP per second would round badly, so it is turned into the time for 1 HP:
            // 0.25 becomes 1HP every 4s.
            if (b.regenHP < 1.0f) {
                a = 1.0f;
                every = 1.0f / b.regenHP;
            }
            text += "\nRegen " + FormatNumber(a, "f0") + "HP every " + FormatNumber(every, "f0") + "s";
        }
        break;
    }
    case _TowerType::Resource:
        text = "Regenerate resource overtime";
        break;
    case _TowerType::Block:
        break;
    }
    return text;
}

} // namespace vh
