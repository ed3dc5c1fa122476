// Content types of the level's look: models on towers and creeps, and the scenery of a level.
#include "platform/assets/ContentRegistry.h"
#include "presentation/CreepModel.h"
#include "presentation/LevelScenery.h"
#include "presentation/TowerModel.h"

namespace vh {

void TowerModel::Describe(TypeBuilder<TowerModel>& t) {
    t.Field("look", &TowerModel::look);
    t.Field("scale", &TowerModel::scale);
}

void CreepModel::Describe(TypeBuilder<CreepModel>& t) {
    t.Field("look", &CreepModel::look);
    t.Field("scale", &CreepModel::scale);
    t.Field("tint", &CreepModel::tint);
}

void LevelScenery::Describe(TypeBuilder<LevelScenery>& t) {
    t.Field("seed", &LevelScenery::seed);
    t.Field("margin", &LevelScenery::margin);
    t.Field("propCount", &LevelScenery::propCount);
    t.Field("roadWidth", &LevelScenery::roadWidth);
    t.Field("padHeight", &LevelScenery::padHeight);
    t.Field("showBuildGrid", &LevelScenery::showBuildGrid);
}

void RegisterPresentationTypes(ContentRegistry& r) {
    r.RegisterEnum<_TowerLook>(
        "_TowerLook",
        {{"Auto", -1}, {"Cannon", 0}, {"Quake", 1}, {"Beacon", 2}, {"Mint", 3}, {"Mine", 4}, {"Barricade", 5}});
    r.RegisterEnum<_CreepLook>(
        "_CreepLook", {{"Auto", -1}, {"Ground", 0}, {"Flying", 1}, {"Armoured", 2}, {"Shielded", 3}, {"Boss", 4}});
    r.RegisterComponent<TowerModel>("TowerModel", &TowerModel::Describe);
    r.RegisterComponent<CreepModel>("CreepModel", &CreepModel::Describe);
    r.RegisterComponent<LevelScenery>("LevelScenery", &LevelScenery::Describe);
}

} // namespace vh
