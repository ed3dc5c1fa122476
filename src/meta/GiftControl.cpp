/*
 * Works out how many gears have built up since the last collection, offers them in a panel and
 * pays them into the ledger. Start runs CheckGift and CheckHack first, because the panel texts and
 * the collect button depend on the amount and on the error canvas they leave behind. CollectGift
 * pays and stores the current time, from which the next CheckGift measures. While the error canvas
 * is shown, nothing can be collected.
 */
#include "meta/GiftControl.h"

#include "meta/KeySave.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

// A missing key and a failed read both give false, so callers see no difference between them and a
// stored false.
bool LoadFlag(SaveStore& save, const char* key) {
    if (!save.Exists(key))
        return false;
    auto value = save.LoadBool(key);
    return !value.IsError() && value.Value();
}

} // namespace

int GiftControl::GiftForMinutes(double minutes) {
    if (minutes < 0.0)
        return 0;
    // The clamp to 1e9 keeps the cast to int in range. The halving is an integer division: 7.9
    // minutes become 7 and give 3 gears, 1 minute gives 0, and 5000 minutes give 2500, capped to
    // 2000.
    double whole = std::floor(std::min(minutes, 1e9));
    return std::min(static_cast<int>(whole) / 2, kGiftCap);
}

void GiftControl::Awake() {
    WidgetFinder find(*this, sceneObject());
    TitleGift = find.TextOf("TitleGift");
    NumgearTxt = find.TextOf("NumgearTxt");
    ErrorCanvas = find.Object("ErrorCanvas");
    GiftPanel = find.Object("GiftPanel");
    find.Button(
        "CollectBtn", [this] { CollectGift(); }, tokens_);
    // Both buttons have a child called "Label", so each is searched for below its own button
    // rather than from the root.
    if (SceneObject* collect = FindDeep(sceneObject(), "CollectBtn")) {
        collectButton_ = collect->GetComponent<Button>();
        if (SceneObject* label = FindDeep(*collect, "Label"))
            collectLabel_ = label->GetComponent<Text>();
    }
    if (SceneObject* close = FindDeep(sceneObject(), "GiftCloseBtn"))
        if (SceneObject* label = FindDeep(*close, "Label"))
            closeLabel_ = label->GetComponent<Text>();
    find.Button(
        "ErrorQuitBtn", [this] { ExitGame(); }, tokens_);
    find.Button(
        "GiftBtn", [this] { OpenPanel(); }, tokens_);
    find.Button(
        "GiftCloseBtn", [this] { SetShown(GiftPanel, false); }, tokens_);
    find.Report();
}

void GiftControl::Start() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    CheckGift();
    CheckHack();
    Log::Info(std::to_string(NumGearGift), this);
    RefreshCollectButton();
    if (IsShown(ErrorCanvas))
        return;
    // True means the first gift has already been collected, so the else branch is the player's
    // first offer.
    if (LoadFlag(services->save(), KeySave::KeyFirstPlay)) {
        if (NumGearGift <= 0)
            return;
        SetText(TitleGift, "Login Gift");
        SetText(NumgearTxt, std::to_string(NumGearGift));
    } else {
        SetText(TitleGift, "First Gift");
        SetText(NumgearTxt, std::to_string(StartGearGift));
    }
    // A gift waiting is offered at once; without one the panel stays closed until the player opens it.
    SetShown(GiftPanel, true);
}

void GiftControl::OpenPanel() {
    SetShown(GiftPanel, true);
}

void GiftControl::CheckGift() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    SaveStore& save = services->save();
    auto last = save.LoadDateTime(KeySave::KeyLastDay);
    // Without a readable time there is nothing to measure from, and NumGearGift keeps its value.
    if (last.IsError()) {
        Log::Warning(last.GetError().message, this);
        return;
    }
    _Lasttime = last.Value();
    _NowTime = services->Now();
    // Fractional minutes: 90 seconds give 1.5.
    double minutes = std::chrono::duration<double, std::ratio<60>>(_NowTime - _Lasttime).count();
    // Only a clock that went backwards is an error: no time at all passes on the first start (the defaults
    // were just written) and right after a collection.
    if (minutes >= 0.0) {
        NumGearGift = GiftForMinutes(minutes);
        Log::Info("time ok!", this);
        return;
    }
    Log::Info("time error!", this);
    SetText(TitleGift, "Time Error!");
    SetText(NumgearTxt, "xxxxxx");
    SetShown(ErrorCanvas, true);
    // Stored so that CheckHack brings the error back at later starts, even when the clock is right
    // again.
    Warn(save.Save(true, KeySave::KeyHack));
}

void GiftControl::CheckHack() {
    MetaServices* services = MetaServices::Get();
    if (services && LoadFlag(services->save(), KeySave::KeyHack)) {
        SetShown(ErrorCanvas, true);
        Log::Info("vao day", this);
    }
}

void GiftControl::CollectGift() {
    MetaServices* services = MetaServices::Get();
    if (!services || IsShown(ErrorCanvas))
        return;
    SaveStore& save = services->save();
    // The first gift pays StartGearGift whatever time has passed, and sets the flag that sends
    // later collections down the path below.
    if (!LoadFlag(save, KeySave::KeyFirstPlay)) {
        Warn(services->ledger().IncreaseFunds(kGearCurrency, StartGearGift));
        Warn(save.Save(services->Now(), KeySave::KeyLastDay));
        Warn(save.Save(true, KeySave::KeyFirstPlay));
        SetText(TitleGift, "Collected!");
        // The first gift stands for the time until now too; what had built up is not paid again.
        NumGearGift = 0;
        SetText(NumgearTxt, std::to_string(NumGearGift));
        RefreshCollectButton();
        return;
    }
    if (NumGearGift <= 0)
        return;
    Warn(services->ledger().IncreaseFunds(kGearCurrency, NumGearGift));
    Warn(save.Save(services->Now(), KeySave::KeyLastDay));
    SetText(TitleGift, "Collected!");
    // Measures from the time just stored, which moves _Lasttime and _NowTime on to this
    // collection. The amount it computes is replaced by 0 on the next line.
    CheckGift();
    NumGearGift = 0;
    SetText(NumgearTxt, "0");
    RefreshCollectButton();
}

void GiftControl::RefreshCollectButton() {
    MetaServices* services = MetaServices::Get();
    // An uncollected first gift counts as waiting even when NumGearGift is 0, as it is right after
    // the first start.
    bool waiting =
        services && !IsShown(ErrorCanvas) && (!LoadFlag(services->save(), KeySave::KeyFirstPlay) || NumGearGift > 0);
    if (collectButton_)
        collectButton_->interactable = waiting;
    SetText(collectLabel_, waiting ? "Collect" : "Collected");
    SetText(closeLabel_, waiting ? "Later" : "Close");
}

void GiftControl::ExitGame() {
    Application::Quit();
}

} // namespace vh
