/*
 * Binds the four buttons at wake-up and fills in missing save flags, then opens a page when one is
 * pressed. FbBtn, TwBtn and DownloadBtn share one path that sets a flag and adds 100 to the saved
 * gear count; RateBtn sets its own flag and hides its button. Presses do nothing until
 * InternetCheck is true.
 */
#include "meta/RateScript.h"

#include "meta/KeySave.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"

namespace vh {

void RateScript::Awake() {
    WidgetFinder find(*this, sceneObject());
    Rate = find.Object("RateBtn");
    find.Button(
        "RateBtn", [this] { RateBtn(); }, tokens_);
    find.Button(
        "FbBtn", [this] { FbBtn(); }, tokens_);
    find.Button(
        "TwBtn", [this] { TwBtn(); }, tokens_);
    find.Button(
        "DownloadBtn", [this] { DownloadBtn(); }, tokens_);
    find.Report();
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    SaveStore& save = services->save();
    // Each default only where its own key is missing: rewriting "Rate" would re-arm the rate rewards.
    for (const char* key : {"Facebook", "Tweet", "Rate", "Download"})
        if (!save.Exists(key))
            Warn(save.Save(0, key));
    // Read after the defaults are in place, so a new save gives 0 and shows the button; a 1 or a
    // failed load hides it.
    auto rated = save.LoadInt("Rate");
    SetShown(Rate, !rated.IsError() && rated.Value() == 0);
}

void RateScript::Share(const char* key, const std::string& page) {
    MetaServices* services = MetaServices::Get();
    if (!InternetCheck || !services)
        return;
    services->OpenPage(page);
    SaveStore& save = services->save();
    Warn(save.Save(1, key));
    // A missing or unreadable counter counts as 0, so a first share saves 100 and one made at 250
    // saves 350.
    int gear = 0;
    if (save.Exists(KeySave::KeyGear)) {
        auto loaded = save.LoadInt(KeySave::KeyGear);
        gear = loaded.IsError() ? 0 : loaded.Value();
    }
    Warn(save.Save(gear + 100, KeySave::KeyGear));
}

void RateScript::FbBtn() {
    if (MetaServices* services = MetaServices::Get())
        Share("Facebook", services->settings().pages.social);
}

void RateScript::TwBtn() {
    if (MetaServices* services = MetaServices::Get())
        Share("Tweet", services->settings().pages.twitter);
}

void RateScript::DownloadBtn() {
    if (MetaServices* services = MetaServices::Get())
        Share("Download", services->settings().pages.store);
}

void RateScript::RateBtn() {
    MetaServices* services = MetaServices::Get();
    if (!InternetCheck || !services)
        return;
    services->OpenPage(services->settings().pages.store);
    // Awake reads this 1 and keeps the button hidden from then on.
    Warn(services->save().Save(1, "Rate"));
    SetShown(Rate, false);
}

} // namespace vh
