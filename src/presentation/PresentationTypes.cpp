// Content types of the level's look and sound: models on towers and creeps, the scenery of a level, the
// audio manager and the small sound components.
#include "core/GameTypes.h"
#include "platform/assets/ContentRegistry.h"
#include "presentation/AudioManager.h"
#include "presentation/BGStar.h"
#include "presentation/CombineMesh.h"
#include "presentation/CreepModel.h"
#include "presentation/FrameRate.h"
#include "presentation/Hover.h"
#include "presentation/LevelScenery.h"
#include "presentation/RandomRotate.h"
#include "presentation/RotateYaxis.h"
#include "presentation/RscTowerPump.h"
#include "presentation/SelfDeactivator.h"
#include "presentation/ShadowCreep.h"
#include "presentation/TextureScroll.h"
#include "presentation/TowerModel.h"
#include "presentation/changLineMaterial.h"

namespace vh {

// Only the two authored settings are exposed. The part references, rest positions and recoil that
// the model works with at run time are filled in by Build, ApplyTier and LateUpdate, so they stay
// out of this list.
void TowerModel::Describe(TypeBuilder<TowerModel>& t) {
    t.Field("look", &TowerModel::look);
    t.Field("scale", &TowerModel::scale);
}

// Each string is written separately from the member pointer beside it, so renaming a member leaves
// the described name as it was until the string is edited too.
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

// Enums are registered ahead of the components whose fields use them: _TowerLook before
// TowerModel, and _Axis before RandomRotate. Keep to that order when adding types.
void RegisterPresentationTypes(ContentRegistry& r) {
    // The names and numbers repeat the enum in ModelKit.h by hand, and nothing here compares the
    // two. A new look has to be added in both places, and kTowerLooks there counts the looks from
    // 0 to 11, leaving out Auto at -1.
    r.RegisterEnum<_TowerLook>("_TowerLook", {{"Auto", -1},
                                              {"Cannon", 0},
                                              {"Quake", 1},
                                              {"Beacon", 2},
                                              {"Mint", 3},
                                              {"Mine", 4},
                                              {"Barricade", 5},
                                              {"GunJet", 6},
                                              {"Frost", 7},
                                              {"Laser", 8},
                                              {"Bomb", 9},
                                              {"Sunray", 10},
                                              {"Beam", 11}});
    // Auto sits at -1, outside the 0 to 4 range of real bodies, so it can't be mistaken for one of
    // them.
    r.RegisterEnum<_CreepLook>(
        "_CreepLook", {{"Auto", -1}, {"Ground", 0}, {"Flying", 1}, {"Armoured", 2}, {"Shielded", 3}, {"Boss", 4}});
    // The model and scenery types pass their own static Describe, which as a member can also reach
    // private fields. The lambdas further down can name only members that are accessible from this
    // function.
    r.RegisterComponent<TowerModel>("TowerModel", &TowerModel::Describe);
    r.RegisterComponent<CreepModel>("CreepModel", &CreepModel::Describe);
    r.RegisterComponent<LevelScenery>("LevelScenery", &LevelScenery::Describe);
    r.RegisterComponent<AudioManager>("AudioManager", [](TypeBuilder<AudioManager>& t) {
        t.Field("dontDestroyOnLoad", &AudioManager::dontDestroyOnLoad);
        t.Field("musicList", &AudioManager::musicList);
        t.Field("playMusic", &AudioManager::playMusic);
        t.Field("shuffle", &AudioManager::shuffle);
        t.Field("currentTrackID", &AudioManager::currentTrackID);
        t.Field("gameWonSound", &AudioManager::gameWonSound);
        t.Field("gameLostSound", &AudioManager::gameLostSound);
        t.Field("lostLifeSound", &AudioManager::lostLifeSound);
        t.Field("newWaveSound", &AudioManager::newWaveSound);
        t.Field("waveClearedSound", &AudioManager::waveClearedSound);
        t.Field("creepReachDestinationSound", &AudioManager::creepReachDestinationSound);
        t.Field("towerDestroyedSound", &AudioManager::towerDestroyedSound);
        t.Field("towerConstructedSound", &AudioManager::towerConstructedSound);
        t.Field("towerConstructingSound", &AudioManager::towerConstructingSound);
        t.Field("towerSoldSound", &AudioManager::towerSoldSound);
        t.Field("towerUpgradedSound", &AudioManager::towerUpgradedSound);
        t.Field("abilityActivatedSound", &AudioManager::abilityActivatedSound);
        t.Field("energyFullSound", &AudioManager::energyFullSound);
        t.Field("fpsModeSound", &AudioManager::fpsModeSound);
        t.Field("fpsReloadSound", &AudioManager::fpsReloadSound);
        t.Field("fpsSwitchWeaponSound", &AudioManager::fpsSwitchWeaponSound);
        t.Field("perkPurchasedSound", &AudioManager::perkPurchasedSound);
        t.Field("creepDestroyedSound", &AudioManager::creepDestroyedSound);
    });
    r.RegisterComponent<SoundOnEnable>("SoundOnEnable", [](TypeBuilder<SoundOnEnable>& t) {
        t.Field("sound", &SoundOnEnable::sound);
        t.Field("volume", &SoundOnEnable::volume);
    });
    r.RegisterComponent<ButtonSound>("ButtonSound",
                                     [](TypeBuilder<ButtonSound>& t) { t.Field("sound", &ButtonSound::sound); });

    // RotateRoutine compares the axis with each of these three values in turn. A number outside 0
    // to 2 would match none of them and give a target of zero rotation.
    r.RegisterEnum<_Axis>("_Axis", {{"X", 0}, {"Y", 1}, {"Z", 2}});
    // The duration is in seconds and counts from each enable; useObjectPool then chooses between
    // returning the object to the pool and destroying it.
    r.RegisterComponent<SelfDeactivator>("SelfDeactivator", [](TypeBuilder<SelfDeactivator>& t) {
        t.Field("useObjectPool", &SelfDeactivator::useObjectPool);
        t.Field("duration", &SelfDeactivator::duration);
    });
    // The limits are angles in degrees. targetRot and rotateSpeed aren't described because Start
    // and RotateRoutine overwrite them.
    r.RegisterComponent<RandomRotate>("RandomRotate", [](TypeBuilder<RandomRotate>& t) {
        t.Field("rotateAxis", &RandomRotate::rotateAxis);
        t.Field("min", &RandomRotate::min);
        t.Field("max", &RandomRotate::max);
    });
    // The speed is multiplied by 35, so the default of 5 gives 175 degrees a second.
    r.RegisterComponent<RotateYaxis>("RotateYaxis",
                                     [](TypeBuilder<RotateYaxis>& t) { t.Field("speed", &RotateYaxis::speed); });
    r.RegisterComponent<Hover>("Hover");
    // The speed is in radians per second inside a sine whose sign is dropped, so a full dip and
    // return takes pi / speed: about 0.63 seconds at the default of 5. The depth in local units is
    // mag.
    r.RegisterComponent<RscTowerPump>("RscTowerPump", [](TypeBuilder<RscTowerPump>& t) {
        t.Field("speed", &RscTowerPump::speed);
        t.Field("mag", &RscTowerPump::mag);
    });
    // While FatherShadow is unset or its object is gone, the shadow stays where it last was.
    r.RegisterComponent<ShadowCreep>("ShadowCreep", [](TypeBuilder<ShadowCreep>& t) {
        t.Field("FatherShadow", &ShadowCreep::FatherShadow);
        t.Field("FlyHight", &ShadowCreep::FlyHight);
    });
    // uvOffset is both the starting offset and the running one: Update keeps adding the rate times
    // the frame time to it. A rate of {1, 0} from zero reaches {2, 0} after two seconds.
    r.RegisterComponent<TextureScroll>("TextureScroll", [](TypeBuilder<TextureScroll>& t) {
        t.Field("uvAnimationRate", &TextureScroll::uvAnimationRate);
        t.Field("uvOffset", &TextureScroll::uvOffset);
    });
    r.RegisterComponent<changLineMaterial>("changLineMaterial", [](TypeBuilder<changLineMaterial>& t) {
        t.Field("LineTime", &changLineMaterial::LineTime);
    });
    // Registered by name alone, with no fields described.
    r.RegisterComponent<CombineMesh>("CombineMesh");
    r.RegisterComponent<BGStar>("BGStar");
    r.RegisterComponent<FrameRate>(
        "FrameRate", [](TypeBuilder<FrameRate>& t) { t.Field("updateInterval", &FrameRate::updateInterval); });
}

} // namespace vh
