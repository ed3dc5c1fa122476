// The level's abilities: the energy pool, target selection, activation and the standard effect.
#include "powers/AbilityManager.h"

#include "building/BuildManager.h"
#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UIEventSystem.h"
#include "powers/PerkManager.h"
#include "powers/PowerHooks.h"
#include "units/Unit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vh {

void AbilityIndicator::OnEnable() {
    StartRoutine(ShowRoutine());
}

Routine AbilityIndicator::ShowRoutine() {
    // The selection routine scales the marker in the frame it shows it; size the particles after that.
    co_await NextFrame();
    float size = 1.75f * transform().localScale().x;
    for (Ref<ParticleSystem>& ps : particleList) {
        if (ParticleSystem* p = ps.Get()) {
            p->Clear();
            p->startSize = size;
            p->Play();
        }
    }
}

void AbilityIndicator::OnDisable() {
    for (Ref<ParticleSystem>& ps : particleList) {
        if (ParticleSystem* p = ps.Get())
            p->Stop();
    }
}

void AbilityManager::Init() {
    instance = this;
    thisT = &transform();
    if (startWithFullEnergy)
        energy = fullEnergy;

    abilityList.clear();
    availableIDList.clear();
    for (Ability* dbAbility : Kelvo::GetAbilityDBList()) {
        if (dbAbility->disableInAbilityManager)
            continue;
        if (std::find(unavailableIDList.begin(), unavailableIDList.end(), dbAbility->ID) != unavailableIDList.end())
            continue;
        abilityList.push_back(dbAbility->Clone());
        availableIDList.push_back(dbAbility->ID);
    }
    for (Ability* unlocked : PerkManager::GetUnlockedAbilityList()) {
        // A saved perk may unlock an ability the level already lists.
        bool listed = std::any_of(abilityList.begin(), abilityList.end(),
                                  [unlocked](const Ability& a) { return a.ID == unlocked->ID; });
        if (!listed)
            abilityList.push_back(unlocked->Clone());
    }
    for (Ability& ability : abilityList)
        ability.Init();

    if (Transform* marker = defaultIndicator.Get()) {
        SceneObject* copy = Instantiate(marker->sceneObject(), &transform());
        if (copy) {
            copy->SetActive(false);
            defaultIndicator = &copy->transform();
        }
    }
    maskAOE = LayerMask::Layer(Kelvo::GetLayerPlatform()) | LayerMask::Layer(Kelvo::GetLayerTerrain());
}

void AbilityManager::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void AbilityManager::FixedUpdate() {
    if (onlyChargeOnSpawn && !GameControl::IsGameStarted())
        return;
    float full = GetEnergyFull();
    if (energy >= full)
        return;
    energy = std::min(energy + world().time.fixedDeltaTime * GetEnergyRate(), full);
    // A full pool is not regenerated, so this fires once per filling.
    if (energy == full)
        Kelvo::OnEnergyFull();
}

std::vector<Ability*> AbilityManager::GetAbilityList() {
    std::vector<Ability*> list;
    if (!instance)
        return list;
    for (Ability& a : instance->abilityList)
        list.push_back(&a);
    return list;
}

int AbilityManager::GetAbilityCount() {
    return instance ? static_cast<int>(instance->abilityList.size()) : 0;
}

int AbilityManager::GetAbilityIndex(const Ability* ability) {
    if (!instance)
        return -1;
    for (size_t i = 0; i < instance->abilityList.size(); ++i) {
        if (&instance->abilityList[i] == ability)
            return static_cast<int>(i);
    }
    return -1;
}

float AbilityManager::GetAbilityCurrentCD(int index) {
    if (!instance || index < 0 || index >= GetAbilityCount())
        return 0.0f;
    return instance->abilityList[static_cast<size_t>(index)].currentCD;
}

float AbilityManager::GetEnergy() {
    return instance ? instance->energy : 0.0f;
}

float AbilityManager::GetEnergyFull() {
    return instance ? instance->fullEnergy + PerkManager::GetEnergyCapModifier() : 0.0f;
}

float AbilityManager::GetEnergyRate() const {
    return energyRate + PerkManager::GetEnergyRegenModifier();
}

void AbilityManager::GainEnergy(float value) {
    if (!instance)
        return;
    // A gain that is not finite would leave the pool at infinity or not a number for the rest of the level.
    if (!std::isfinite(value)) {
        Log::Warning("AbilityManager: energy gain " + std::to_string(value) + " refused", instance);
        return;
    }
    instance->energy = std::min(instance->energy + value, GetEnergyFull());
}

std::string AbilityManager::SelectAbility(int ID, int) {
    if (!instance)
        return "";
    return instance->_SelectAbility(ID);
}

std::string AbilityManager::_SelectAbility(int ID) {
    if (ID < 0 || ID >= static_cast<int>(abilityList.size())) {
        Log::Warning("SelectAbility: no ability at index " + std::to_string(ID) + " (the level has " +
                     std::to_string(abilityList.size()) + ")");
        return "";
    }
    Ability& ability = abilityList[static_cast<size_t>(ID)];
    Log::Info(ability.name + "   " + (ability.requireTargetSelection ? "True" : "False"));

    std::string msg = ability.IsAvailable();
    if (!msg.empty())
        return msg;

    if (ability.requireTargetSelection) {
        // The pointer that aims is the mouse, or the first finger when one is down.
        int pointer = world().input.touches().empty() ? -1 : 0;
        StartRoutine(SelectAbilityTargetRoutine(&ability, pointer));
    } else {
        ActivateAbility(ability, Vector3::zero(), nullptr);
    }
    return "";
}

void AbilityManager::ExitSelectingTargetMode() {
    if (instance)
        instance->isSelectingTarget = false;
}

bool AbilityManager::IsSelectingTarget() {
    return instance && instance->isSelectingTarget;
}

Routine AbilityManager::SelectAbilityTargetRoutine(Ability* ability, int pointer) {
    World& w = world();
    // The press that chose the ability belongs to the button, not to the aim. A button takes its tap while
    // the frame's input is handled, before the frame's waits resume, so a quick click (down and up within
    // one frame) would still be down when the routine first wakes: wait for the next input state instead.
    const uint64_t chosenIn = w.input.stateSerial();
    do
        co_await NextFrame();
    while (w.input.stateSerial() == chosenIn);

    Ref<Unit> targetUnit;
    LayerMask mask = maskAOE;
    if (ability->singleUnitTargeting) {
        // Flying creeps cannot be aimed at.
        LayerMask creeps = LayerMask::Layer(Kelvo::GetLayerCreep());
        LayerMask towers = LayerMask::Layer(Kelvo::GetLayerTower());
        switch (ability->targetType) {
        case _TargetType::Hostile:
            mask = mask | creeps;
            break;
        case _TargetType::Friendly:
            mask = mask | towers;
            break;
        case _TargetType::Hybrid:
            mask = mask | creeps | towers;
            break;
        }
    }

    Ref<Transform> indicator = ability->indicator ? ability->indicator : defaultIndicator;
    if (!ability->indicator && indicator) {
        float scale = ability->singleUnitTargeting ? BuildManager::GetGridSize() : 2.0f * ability->GetAOERadius();
        indicator->SetLocalScale(Vector3(scale, scale, scale));
    }
    // Without any marker the aim still needs a place to remember.
    Vector3 aimPoint = indicator ? indicator->position() : Vector3::zero();

    isSelectingTarget = true;
    Kelvo::OnAbilityTargetSelectModeE(true);
    if (pointer >= 0) {
        // The finger that pressed the button is still down this frame; the aim is the next touch.
        do
            co_await NextFrame();
        while (!Kelvo::IsTouchStarting(pointer));
    }
    // The tap that pressed the ability button is over the UI; it must not count as the aim.
    bool cursorOnUI = true;

    while (isSelectingTarget && !w.input.GetActionDown(InputAction::Cancel)) {
        Vector3 screenPos = pointer < 0 ? w.input.mousePosition() : Kelvo::GetTouchPosition(pointer);
        bool validTarget = true;
        if (!cursorOnUI) {
            Camera* cam = Camera::main(w);
            RaycastHit hit;
            if (cam && Physics::Get(w).Raycast(cam->ScreenPointToRay(screenPos), hit, Physics::kInfinity, mask)) {
                aimPoint = hit.point;
                targetUnit = nullptr;
                if (ability->singleUnitTargeting) {
                    Unit* unit = hit.collider->sceneObject().GetComponent<Unit>();
                    targetUnit = unit;
                    if (unit)
                        aimPoint = unit->transform().position();
                    else
                        validTarget = false;
                }
            }
        }
        if (Transform* marker = indicator.Get()) {
            marker->SetPosition(aimPoint);
            marker->sceneObject().SetActive(true);
        }

        if (pointer < 0) {
            if (!w.input.GetMouseButtonDown(0)) {
                if (w.input.GetMouseButtonDown(1))
                    break;
                cursorOnUI = UIEventSystem::Get(w).IsPointerOverUI(pointer);
                co_await NextFrame();
                continue;
            }
        } else if (!Kelvo::IsTouchEnding(pointer)) {
            cursorOnUI = UIEventSystem::Get(w).IsPointerOverUI(pointer);
            co_await NextFrame();
            continue;
        }

        // Released: over the UI or on a wrong target nothing fires.
        if (cursorOnUI)
            break;
        if (!validTarget) {
            Kelvo::OnGameMessage("Invalid target for ability");
            break;
        }
        ActivateAbility(*ability, aimPoint, targetUnit.Get());
        break;
    }

    // One more frame, so callers still see the selection during the frame of the releasing click or touch.
    co_await NextFrame();
    if (Transform* marker = indicator.Get())
        marker->sceneObject().SetActive(false);
    isSelectingTarget = false;
    Kelvo::OnAbilityTargetSelectModeE(false);
}

void AbilityManager::ActivateAbility(Ability& ability, Vector3 position, Unit* target) {
    energy -= ability.GetCost();
    ability.Activate(position);
    if (ability.useDefaultEffect)
        StartRoutine(ApplyAbilityEffectRoutine(&ability, position, target));
    Kelvo::OnAbilityActivated(&ability);
}

Routine AbilityManager::CooldownRoutine(Ability* ability) {
    ability->currentCD = ability->GetCooldown();
    while (ability->currentCD > 0.0f) {
        ability->currentCD -= world().time.deltaTime;
        co_await NextFrame();
    }
    Kelvo::OnAbilityReady(ability);
}

Routine AbilityManager::ApplyAbilityEffectRoutine(Ability* ability, Vector3 position, Ref<Unit> target) {
    co_await WaitSeconds(ability->effectDelay);

    std::vector<Unit*> hostileList;
    std::vector<Unit*> friendlyList;
    bool hadTarget = target != nullptr;
    if (hadTarget) {
        // A unit that died or left the level during the delay gets nothing.
        if (Unit* unit = target.Get(); unit && !unit->destroyed) {
            hostileList.push_back(unit);
            friendlyList.push_back(unit);
        }
    } else {
        int towerLayer = Kelvo::GetLayerTower();
        LayerMask mask = LayerMask::Layer(towerLayer) | LayerMask::Layer(Kelvo::GetLayerCreep()) |
                         LayerMask::Layer(Kelvo::GetLayerCreepF());
        float radius = ability->requireTargetSelection ? ability->GetAOERadius() : Physics::kInfinity;
        for (Unit* unit : Kelvo::GetUnitInRange(position, radius, mask)) {
            if (unit->sceneObject().layer == towerLayer)
                friendlyList.push_back(unit);
            else
                hostileList.push_back(unit);
        }
    }

    AbilityEffect e = ability->GetActiveEffect();
    Random& random = world().random;
    for (Unit* unit : hostileList) {
        if (e.damageMax > 0.0f)
            unit->ApplyDamage(random.Range(e.damageMin, e.damageMax));
        if (e.stunChance > 0.0f && e.duration > 0.0f && random.Value() < e.stunChance)
            unit->ApplyStun(e.duration);
        if (e.slow.IsValid())
            unit->ApplySlow(e.slow);
        if (e.dot.GetTotalDamage() > 0.0f)
            unit->ApplyDot(e.dot);
    }
    for (Unit* unit : friendlyList) {
        if (e.duration > 0.0f) {
            if (e.damageBuff > 0.0f)
                unit->ABBuffDamage(e.damageBuff, e.duration);
            if (e.rangeBuff > 0.0f)
                unit->ABBuffRange(e.rangeBuff, e.duration);
            if (e.cooldownBuff > 0.0f)
                unit->ABBuffCooldown(e.cooldownBuff, e.duration);
        }
        if (e.HPGainMax > 0.0f)
            unit->RestoreHP(random.Range(e.HPGainMin, e.HPGainMax));
    }
}

void AbilityManager::AddNewAbility(const Ability& ab) {
    if (instance)
        instance->_AddNewAbility(ab);
}

void AbilityManager::_AddNewAbility(const Ability& ab) {
    for (const Ability& a : abilityList) {
        if (a.ID == ab.ID)
            return;
    }
    abilityList.push_back(ab.Clone());
    Ability& added = abilityList.back();
    added.Init();
    Kelvo::OnNewAbility(&added);
}

} // namespace vh
