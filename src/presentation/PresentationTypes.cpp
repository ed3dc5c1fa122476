// Content types of the presentation effects: the level's audio manager and the small sound components.
#include "core/GameTypes.h"
#include "platform/assets/ContentRegistry.h"
#include "presentation/AudioManager.h"

namespace vh {

void RegisterPresentationTypes(ContentRegistry& r) {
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
}

} // namespace vh
