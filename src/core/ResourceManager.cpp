/*
 * Holds the level's resource amounts in a list kept in database order; other amount lists are
 * matched to it by index. Init fills the values from the starting list or from those carried in
 * RunState, then records them for a restart. Spending, gains and the once-a-second regeneration
 * meet in ChangeResource, which hands over to ApplyChange to scale, sign, clamp and announce the
 * amounts. The static calls act on the current instance, so they do nothing or return a fallback
 * before Init and after OnDestroy.
 */
#include "core/ResourceManager.h"

#include "core/Amounts.h"
#include "core/Kelvo.h"
#include "core/ResourceDB.h"
#include "core/RunState.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "powers/PerkManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vh {

namespace {
std::vector<Rsc> g_empty;
}

std::vector<Rsc> ResourceManager::LoadDatabase() {
    World* world = World::Current();
    if (!world)
        return {};
    auto db = Resources::Get(*world).Load<ResourceDB>("DB_Kelvo/ResourceDB");
    if (db.IsError()) {
        Log::Warning(db.GetError().message);
        return {};
    }
    std::vector<Rsc> list;
    // The list holds clones, so changing a value during play does not write into the loaded asset.
    for (const Rsc& r : db.Value()->rscList)
        list.push_back(r.Clone());
    return list;
}

void ResourceManager::Init() {
    instance = this;
    RunState& run = RunState::Of(world());
    rscList = LoadDatabase();
    if (!carryFromLastScene) {
        // Stops at the shorter list: with three resources and starting values {50, 20}, the third
        // keeps its database value.
        for (size_t i = 0; i < rscList.size() && i < startingValueList.size(); ++i)
            rscList[i].value = startingValueList[i];
    } else {
        const std::vector<int>& carried = run.lastLevelValueList;
        for (size_t i = 0; i < rscList.size() && i < carried.size(); ++i)
            rscList[i].value = carried[i];
    }
    // Taken after either branch, so a restart returns to carried values as well as to fixed
    // starting ones.
    run.initialValueList.clear();
    for (const Rsc& r : rscList)
        run.initialValueList.push_back(r.value);
    if (enableRscGen)
        StartRoutine(RegenRoutine());
}

void ResourceManager::OnDestroy() {
    // A newer manager may already have taken over in Init; its registration must stay.
    if (instance == this)
        instance = nullptr;
}

int ResourceManager::GetResourceCount() {
    return instance ? static_cast<int>(instance->rscList.size()) : 0;
}

std::vector<Rsc>& ResourceManager::GetResourceList() {
    if (!instance) {
        // Callers get a mutable reference, so whatever an earlier one added is dropped first.
        g_empty.clear();
        return g_empty;
    }
    return instance->rscList;
}

int ResourceManager::HasSufficientResource(const std::vector<int>& rscL) {
    if (!instance)
        return -99;
    const auto& list = instance->rscList;
    if (rscL.size() != list.size()) {
        Log::Info("error, resource number doesnt match!    " + std::to_string(list.size()) + "     " +
                  std::to_string(rscL.size()));
        return -99;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        // Values {10, 5} against prices {8, 7} pass index 0 and return 1.
        if (list[i].value < rscL[i])
            return static_cast<int>(i);
    }
    return -1;
}

void ResourceManager::SpendResource(const std::vector<int>& rscL) {
    if (instance)
        instance->ChangeResource(rscL, nullptr, false, -1);
}

void ResourceManager::GainResource(const std::vector<int>& rscL, const std::vector<float>* mulL, bool useMul) {
    if (instance)
        instance->ChangeResource(rscL, mulL, useMul, 1);
}

void ResourceManager::ChangeResource(const std::vector<int>& rscL, const std::vector<float>* mulL, bool useMul,
                                     int sign) {
    if (rscL.size() != rscList.size())
        return;
    // ApplyChange ends by announcing amounts_ by reference. A listener that spends or gains lands
    // here while that list is still in use, so the nested change gets local buffers.
    if (changing_) {
        std::vector<int> amounts;
        std::vector<float> fractions;
        ApplyChange(rscL, mulL, useMul, sign, amounts, fractions);
        return;
    }
    changing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{changing_};
    ApplyChange(rscL, mulL, useMul, sign, amounts_, fractions_);
}

void ResourceManager::ApplyChange(const std::vector<int>& rscL, const std::vector<float>* mulL, bool useMul, int sign,
                                  std::vector<int>& amounts, std::vector<float>& fractions) {
    amounts.assign(rscL.begin(), rscL.end());
    // Multipliers touch gains alone; a payment is charged at face value.
    if (sign > 0 && useMul) {
        const std::vector<float>& gain = PerkManager::GetRscGain();
        fractions.assign(gain.begin(), gain.end());
        if (mulL) {
            if (fractions.size() < mulL->size())
                fractions.resize(mulL->size(), 0.0f);
            for (size_t i = 0; i < mulL->size(); ++i)
                fractions[i] += (*mulL)[i];
        }
        // An amount of 5 with a perk fraction of 0.25 and an extra 0.25 gives 5 * 1.5 = 7.5, cut
        // to 7. Amounts beyond the fractions stay unscaled.
        for (size_t i = 0; i < amounts.size() && i < fractions.size(); ++i)
            amounts[i] = TruncSaturated(static_cast<float>(amounts[i]) * (1.0f + fractions[i]));
    }
    if (sign < 0) {
        for (int& a : amounts)
            a = NegateSaturated(a);
    }
    // ChangeResource has matched the sizes. A value of 5 with amount -8 stops at 0, while the
    // announcement still carries -8.
    for (size_t i = 0; i < rscList.size(); ++i)
        rscList[i].value = std::max(0, AddSaturated(rscList[i].value, amounts[i]));
    Kelvo::OnResource(amounts);
}

void ResourceManager::OnGameOver(bool flag) {
    if (!instance || !flag)
        return;
    std::vector<int>& carried = RunState::Of(instance->world()).lastLevelValueList;
    carried.clear();
    for (const Rsc& r : instance->rscList)
        carried.push_back(r.value);
}

// Needs no manager: the restarted level's Init reads these values back if it carries from the last
// scene.
void ResourceManager::OnRestartLevel() {
    if (RunState* run = RunState::Current())
        run->lastLevelValueList = run->initialValueList;
}

Routine ResourceManager::RegenRoutine() {
    std::vector<float> accumulators(rscList.size(), 0.0f);
    while (true) {
        co_await WaitSeconds(1.0f);
        std::vector<float> perkRates = PerkManager::GetRscRegen();
        std::vector<int> gain(rscList.size(), 0);
        bool any = false;
        accumulators.resize(rscList.size(), 0.0f);
        for (size_t i = 0; i < rscList.size(); ++i) {
            float rate = i < rscGenRateList.size() ? rscGenRateList[i] : 0.0f;
            float perk = i < perkRates.size() ? perkRates[i] : 0.0f;
            // Fractions wait for later seconds: at 0.4 a second the total reaches 1.2 on the
            // third, pays 1 and keeps 0.2.
            accumulators[i] += rate + perk;
            const float floored = std::floor(accumulators[i]);
            const int whole = TruncSaturated(floored);
            if (whole > 0) {
                accumulators[i] -= floored;
                gain[i] = whole;
                any = true;
            }
        }
        // Seconds without a whole unit raise no announcement. Regenerated amounts also receive the
        // perk gain multiplier.
        if (any)
            GainResource(gain, nullptr, true);
    }
}

} // namespace vh
