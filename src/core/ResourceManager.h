// The level's resources: current values, price checks and payments, income with perk multipliers,
// regeneration over time, and carrying values from a won level into the next.
#pragma once

#include "core/LevelManager.h"
#include "core/Rsc.h"

#include <vector>

namespace vh {

class ResourceManager : public LevelManager {
public:
    bool carryFromLastScene = false;
    bool enableRscGen = false;
    std::vector<float> rscGenRateList;
    std::vector<int> startingValueList;
    std::vector<Rsc> rscList;
    static inline ResourceManager* instance = nullptr;

    InitOrder GetInitOrder() const override { return InitOrder::Resource; }
    void Init() override;
    void OnDestroy() override;

    static int GetResourceCount();
    static std::vector<Rsc>& GetResourceList();
    // -1 when every value covers its price, else the index of the first short resource; -99 when the list
    // length does not match (never an index).
    static int HasSufficientResource(const std::vector<int>& rscL);
    static void SpendResource(const std::vector<int>& rscL);
    static void GainResource(const std::vector<int>& rscL, const std::vector<float>* mulL = nullptr,
                             bool useMul = true);
    static void OnGameOver(bool flag);
    static void OnRestartLevel();

    // The database's resource definitions, in database order ("DB_Kelvo/ResourceDB").
    static std::vector<Rsc> LoadDatabase();

private:
    void ChangeResource(const std::vector<int>& rscL, const std::vector<float>* mulL, bool useMul, int sign);
    void ApplyChange(const std::vector<int>& rscL, const std::vector<float>* mulL, bool useMul, int sign,
                     std::vector<int>& amounts, std::vector<float>& fractions);
    Routine RegenRoutine();

    // A change works in these, kept from change to change (a kill pays out without heap); a change made by a
    // listener of another's announcement works in its own.
    std::vector<int> amounts_;
    std::vector<float> fractions_;
    bool changing_ = false;
};

} // namespace vh
