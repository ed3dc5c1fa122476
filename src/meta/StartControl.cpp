/*
 * Sets up the start screen and answers its buttons. Awake writes the first-start values before it
 * reads the sound setting, then sets the label and both volumes from that setting. The audio
 * button flips the stored 1 or 0 and applies the result through the same ApplySound. The funds,
 * leaderboard, sign-in and page handlers each check that the service they need exists before using
 * it.
 */
#include "meta/StartControl.h"

#include "meta/KeySave.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "meta/SoundVolumes.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/services/GameServices.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "services/GameServicesManager.h"

namespace vh {

void StartControl::WriteFirstStartDefaults(SaveStore& save, DateTime now) {
    using namespace KeySave;
    // The gear key marks a save as already set up, even when its value is 0. A default added below
    // therefore reaches only saves that have no gear key yet.
    if (save.Exists(KeyGear))
        return;
    Warn(save.Save(0, KeyGear));
    Warn(save.Save(0, KeyAds));
    Warn(save.Save(0, KeyTutorial));
    Warn(save.Save(false, KeydayCurrent));
    Warn(save.Save(false, KeyFirstPlay));
    Warn(save.Save(now, KeyLastDay));
    Warn(save.Save(false, KeyHack));
    Warn(save.Save(0, KeyHighScore));
    for (const char* key : kUpgradeKeys)
        Warn(save.Save(0, key));
}

bool StartControl::IsSoundOn(SaveStore& save) {
    if (!save.Exists(kAudioKey))
        return true;
    auto value = save.LoadInt(kAudioKey);
    // Only an explicit 0 switches the sound off; anything unreadable keeps it on.
    return value.IsError() || value.Value() != 0;
}

void StartControl::ApplySound(bool on) {
    SetText(AudioText, on ? "Sound On" : "Sound Off");
    float volume = on ? 1.0f : 0.0f;
    SoundVolumes::SetSFXVolume(volume);
    SoundVolumes::SetMusicVolume(volume);
}

void StartControl::Awake() {
    WidgetFinder find(*this, sceneObject());
    AudioText = find.TextOf("AudioText");
    find.Button(
        "AudioBtn", [this] { AudioControlFc(); }, tokens_);
    find.Report();
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    WriteFirstStartDefaults(services->save(), services->Now());
    ApplySound(IsSoundOn(services->save()));
}

void StartControl::AudioControlFc() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    SaveStore& save = services->save();
    // A fresh install has no "Audio" yet; it stands for on, so the first press turns the sound off.
    int current = 1;
    if (save.Exists(kAudioKey)) {
        auto loaded = save.LoadInt(kAudioKey);
        // A value that cannot be read is logged and left as it is, and the sound does not change.
        if (loaded.IsError()) {
            Log::Warning(loaded.GetError().message, this);
            return;
        }
        current = loaded.Value();
    }
    // The sound changes whether or not the save succeeds; a failed save only means the next start
    // reads the old setting.
    if (current == 1) {
        Warn(save.Save(0, kAudioKey));
        ApplySound(false);
    } else if (current == 0) {
        Warn(save.Save(1, kAudioKey));
        ApplySound(true);
    }
}

void StartControl::AddGear() {
    if (MetaServices* services = MetaServices::Get())
        Warn(services->ledger().IncreaseFunds(kGearCurrency, 100000));
}

void StartControl::AniveBtn() {
    // The local game services keep no achievements; say so rather than open an empty screen.
    Log::Info("achievements are not kept by the local game services", this);
}

void StartControl::BxhBtn() {
    if (GameServicesManager::Instance)
        GameServicesManager::Instance->showLeaderboard();
    else
        Log::Warning("no game-services manager in this scene", this);
}

void StartControl::ConnectBtn() {
    MetaServices::Get();
    // The answer arrives through the callback, which captures nothing and so does not depend on
    // this screen still being there.
    if (GameServices* provider = Services::Of(world()).gameServices())
        provider->Authenticate([](bool ok) { Log::Info(ok ? "signed in" : "sign-in failed"); });
}

void StartControl::GoFacebook() {
    if (MetaServices* services = MetaServices::Get())
        services->OpenPage(services->settings().pages.social);
}

} // namespace vh
