// The level's abilities and their shared energy pool: the list read from the database and perk unlocks,
// energy regeneration, the target-selection mode in which the player aims an ability, activation with its
// cost, use count and cooldown, and the standard effect applied after a short delay.
#pragma once

#include "core/LevelManager.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Transform.h"
#include "platform/Vector3.h"
#include "platform/physics/LayerMask.h"
#include "powers/Ability.h"

#include <deque>
#include <string>
#include <vector>

namespace vh {

class ParticleSystem;
class Unit;

// The aiming marker: its particles are sized to the marker's scale when it shows.
class AbilityIndicator : public Component {
public:
    std::vector<Ref<ParticleSystem>> particleList;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine ShowRoutine();
};

class AbilityManager : public LevelManager {
public:
    std::vector<int> unavailableIDList;
    std::vector<int> availableIDList;
    // A deque, so abilities added during play leave the others where they are (the hub hands out pointers).
    std::deque<Ability> abilityList;
    Ref<Transform> defaultIndicator;
    bool isSelectingTarget = false;
    Ref<Transform> currentIndicator;
    bool startWithFullEnergy = false;
    bool onlyChargeOnSpawn = false;
    float energyRate = 2.0f;
    float fullEnergy = 100.0f;
    float energy = 0.0f;
    Ref<Transform> thisT;
    static inline AbilityManager* instance = nullptr;
    LayerMask maskAOE;

    InitOrder GetInitOrder() const override { return InitOrder::Ability; }
    void Init() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    static bool IsOn() { return instance != nullptr; }
    static AbilityManager* GetInstance() { return instance; }
    static std::vector<Ability*> GetAbilityList();
    static int GetAbilityCount();
    static int GetAbilityIndex(const Ability* ability);
    static float GetAbilityCurrentCD(int index);
    static float GetEnergy();
    static float GetEnergyFull();
    float GetEnergyRate() const;
    // Adds energy up to the full pool (no OnEnergyFull); nothing without a manager. Killed creeps and cleared
    // waves call this.
    static void GainEnergy(float value);
    // `ID` is the position in abilityList. "" when the ability fired or its target selection began, otherwise
    // why it cannot be used. The pointer follows the input: the mouse, or the first touch when a finger is
    // down.
    static std::string SelectAbility(int ID, int pointerID = -1);
    // Ends a running target selection without firing.
    static void ExitSelectingTargetMode();
    static bool IsSelectingTarget();
    // A copy of `ab` joins the list unless one with its ID is there already.
    static void AddNewAbility(const Ability& ab);

    // Charges the cost, counts the use, starts the cooldown and, for the standard effect, the effect routine.
    // `target` may be null (an area or a map-wide ability).
    void ActivateAbility(Ability& ability, Vector3 position, Unit* target);
    Routine CooldownRoutine(Ability* ability);

private:
    std::string _SelectAbility(int ID);
    void _AddNewAbility(const Ability& ab);
    Routine SelectAbilityTargetRoutine(Ability* ability, int pointer);
    Routine ApplyAbilityEffectRoutine(Ability* ability, Vector3 position, Ref<Unit> target);
};

} // namespace vh
