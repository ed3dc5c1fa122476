// Content types of the level core; the list of every subsystem's registration.
#include "core/GameTypes.h"

#include "core/GameControl.h"
#include "core/ObjectPoolManager.h"
#include "core/ResourceDB.h"
#include "core/ResourceManager.h"
#include "platform/assets/ContentRegistry.h"
#include "ui/IndicatorControl.h"

namespace vh {

// Registers the game's content types, so that content files can name them and fill their fields.
// RegisterGameTypes calls one function per subsystem, and the core level's own types are listed
// below in RegisterCoreTypes. GameContentRegistry is the entry point for callers: it fills the
// shared default registry on first use, platform types before game types, and then hands out that
// same registry.
void RegisterGameTypes(ContentRegistry& registry) {
    RegisterCoreTypes(registry);
    RegisterUnitTypes(registry);
    RegisterWaveTypes(registry);
    RegisterBuildingTypes(registry);
    RegisterFPSTypes(registry);
    RegisterPowerTypes(registry);
    RegisterServiceTypes(registry);
    RegisterUITypes(registry);
    RegisterPresentationTypes(registry);
    RegisterMetaTypes(registry);
}

ContentRegistry& GameContentRegistry() {
    // A function-local static is initialised exactly once, even with several threads calling, so
    // the types are not registered twice; the bool exists only to carry that guarantee.
    static bool registered = [] {
        ContentRegistry& r = ContentRegistry::Default();
        RegisterPlatformTypes(r);
        RegisterGameTypes(r);
        return true;
    }();
    (void)registered;
    return ContentRegistry::Default();
}

void RegisterCoreTypes(ContentRegistry& r) {
    // The numbers repeat the enum's values in GameControl.h and must change along with them.
    r.RegisterEnum<_GameState>("_GameState", {{"Play", 0}, {"Pause", 1}, {"Over", 2}});
    r.RegisterRecord<Rsc>("Rsc", [](TypeBuilder<Rsc>& t) {
        t.Field("ID", &Rsc::ID);
        t.Field("name", &Rsc::name);
        t.Field("icon", &Rsc::icon);
        t.Field("value", &Rsc::value);
    });
    // Binds content field names to members; a renamed string no longer matches existing files.
    // Running state such as gameState, fastforward, playerWon and speed is left out, so it starts
    // from the defaults in the header.
    r.RegisterComponent<GameControl>("GameControl", [](TypeBuilder<GameControl>& t) {
        t.Field("ffSpeed", &GameControl::ffSpeed);
        t.Field("levelID", &GameControl::levelID);
        t.Field("capLife", &GameControl::capLife);
        t.Field("playerLifeCap", &GameControl::playerLifeCap);
        t.Field("playerLife", &GameControl::playerLife);
        t.Field("enableLifeGen", &GameControl::enableLifeGen);
        t.Field("lifeRegenRate", &GameControl::lifeRegenRate);
        t.Field("sellTowerRefundRatio", &GameControl::sellTowerRefundRatio);
        t.Field("resetTargetAfterShoot", &GameControl::resetTargetAfterShoot);
        t.Field("nextScene", &GameControl::nextScene);
        t.Field("mainMenu", &GameControl::mainMenu);
        t.Field("timeStep", &GameControl::timeStep);
    });
    r.RegisterComponent<LevelManager>("LevelManager");
    r.RegisterComponent<ResourceManager>("ResourceManager", [](TypeBuilder<ResourceManager>& t) {
        // Declares LevelManager as the base, the type by which GameControl finds the managers it
        // brings up.
        t.Base<LevelManager>();
        t.Field("carryFromLastScene", &ResourceManager::carryFromLastScene);
        t.Field("enableRscGen", &ResourceManager::enableRscGen);
        t.Field("rscGenRateList", &ResourceManager::rscGenRateList);
        t.Field("startingValueList", &ResourceManager::startingValueList);
    });
    r.RegisterComponent<ResourceDB>("ResourceDB",
                                    [](TypeBuilder<ResourceDB>& t) { t.Field("rscList", &ResourceDB::rscList); });
    // Registered without fields: content can place the component but has nothing to set on it
    // here.
    r.RegisterComponent<ObjectPoolManager>("ObjectPoolManager");
    r.RegisterComponent<IndicatorControl>("IndicatorControl", [](TypeBuilder<IndicatorControl>& t) {
        t.Base<LevelManager>();
        t.Field("disableCursorIndicator", &IndicatorControl::disableCursorIndicator);
        t.Field("indicatorSelected", &IndicatorControl::indicatorSelected);
        t.Field("indicatorCursor", &IndicatorControl::indicatorCursor);
        t.Field("rangeIndicator", &IndicatorControl::rangeIndicator);
        t.Field("rangeIndicatorCone", &IndicatorControl::rangeIndicatorCone);
    });
}

} // namespace vh
