/*
 * Runs a slot machine that pays gears, with ads, a rating reward and bonus videos around it. A
 * connectivity check begun in Awake reports to OnPing, which unlocks spinning. SpinBtn only starts
 * a spin; Update counts it down and EndSpin rolls, shows and pays the prize. SpinStart and
 * internetStatus gate both the press and the look of the button, so RefreshSpinButton has to
 * follow a change of either.
 */
#include "meta/MachineScript.h"

#include "meta/KeySave.h"
#include "meta/LoadingControl.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "meta/RateScript.h"
#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/HouseAdPanel.h"

namespace vh {

namespace {

// Indexed by the tier from TierForRoll, so there must be one colour for each of its four results.
const Color kTierColors[4] = {
    {0.62f, 0.66f, 0.74f, 1.0f}, {0.35f, 0.75f, 0.45f, 1.0f}, {0.30f, 0.60f, 0.95f, 1.0f}, {1.00f, 0.78f, 0.20f, 1.0f}};

} // namespace

int MachineScript::TierForRoll(int roll) {
    // The upper bounds are inclusive. Of the rolls 0 to 999, 301 land in tier 0, 400 in tier 1,
    // 270 in tier 2 and 29 in tier 3.
    return roll <= 300 ? 0 : roll <= 700 ? 1 : roll <= 970 ? 2 : 3;
}

int MachineScript::PrizeForRoll(int roll) {
    // One prize per tier: a roll of 700 pays 5 and 701 pays 10. Over all 1000 rolls that averages
    // about 6.75 gears.
    static constexpr int kPrizes[4] = {2, 5, 10, 50};
    return kPrizes[TierForRoll(roll)];
}

void MachineScript::Awake() {
    WidgetFinder find(*this, sceneObject());
    Candy = find.Object("Candy");
    ChangeSkin = Candy ? Candy->GetComponent<Image>() : nullptr;
    SpinFx = find.Object("SpinFx");
    TextSpinNum = find.TextOf("TextSpinNum");
    SpinAdsPanelTxt = find.TextOf("SpinAdsPanelTxt");
    CheckInternet = find.TextOf("CheckInternet");
    PrizeTxt = find.TextOf("PrizeTxt");
    SpinAdsPanel = find.Object("SpinAdsPanel");
    RateBtn = find.Object("RateSlotBtn");
    if (SceneObject* spin = find.Object("SpinBtn"))
        spinButton_ = spin->GetComponent<Button>();
    find.Button(
        "SpinBtn", [this] { SpinBtn(); }, tokens_);
    find.Button(
        "RateSlotBtn", [this] { RateBtnFc(); }, tokens_);
    find.Button(
        "SpinVideoBtn", [this] { ShowRewardedVideo(); }, tokens_);
    find.Button(
        "SpinAdsCloseBtn", [this] { CloseAdsPanel(); }, tokens_);
    find.Button(
        "SlotCloseBtn", [this] { EscapeBtn(); }, tokens_);
    find.Report();

    MetaServices* services = MetaServices::Get();
    if (services) {
        // An id that is already set wins; the settings only fill the empty ones.
        if (AdmobID.empty())
            AdmobID = services->settings().slotMachine.fullScreenUnit;
        if (RewardAdsID.empty())
            RewardAdsID = services->settings().slotMachine.rewardedUnit;
        if (VideoRewardID.empty())
            VideoRewardID = services->settings().slotMachine.videoGameId;
    }
    StartRoutine(ConnectivityRoutine());
    // The bridge is the run's: the first machine initialises it, a later one only swaps a different unit in.
    FullScreenAdBridge& bridge = FullScreenAdBridge::Of(world());
    if (!bridge.IsInitialized())
        bridge.Initialize(AdmobID);
    else if (bridge.unitId() != AdmobID)
        bridge.SetUnit(AdmobID);
    // The start screen holds no ads controller; the house ads still need their panel.
    HouseAdPanel::EnsureFor(world());
    // Shared through the world like the ad bridge, so it is initialised only if nobody has done so
    // yet.
    VideoAds& videos = VideoAds::Of(world());
    if (!videos.IsInitialized())
        videos.Initialize(VideoRewardID, /*testMode=*/false);
}

void MachineScript::Start() {
    if (MetaServices* services = MetaServices::Get()) {
        SaveStore& save = services->save();
        if (save.Exists("Rate")) {
            auto rated = save.LoadBool("Rate");
            // The button shows only for a readable false; a rated player or a failed read hides
            // it.
            SetShown(RateBtn, !rated.IsError() && !rated.Value());
        } else {
            Warn(save.Save(false, "Rate"));
        }
    }
    // The field starts out true. Clearing it before the button is refreshed keeps spinning off
    // until OnPing reports a connection.
    internetStatus = false;
    FullScreenAdBridge::Of(world()).LoadAd();
    SetShown(SpinFx, false);
    RefreshSpinButton();
}

void MachineScript::RefreshSpinButton() {
    if (spinButton_)
        spinButton_->interactable = internetStatus && !SpinStart;
}

Routine MachineScript::ConnectivityRoutine() {
    MetaServices* services = MetaServices::Get();
    // With no ping to make, internetStatus stays false and the machine cannot be spun.
    if (!services || !services->ping)
        co_return;
    std::unique_ptr<NetworkPing> ping = services->ping();
    // Polled each frame up to the limit, so a quick answer shows at once; never before the first frame,
    // which clears the online state until the check has answered.
    float waited = 0.0f;
    do {
        co_await NextFrame();
        // Unscaled time, so a paused or slowed game does not stretch the limit.
        waited += world().time.unscaledDeltaTime;
    } while (!ping->isDone() && waited < kPingWaitSeconds);
    // A check still running at the limit reports nothing, and the machine stays offline.
    if (ping->isDone())
        OnPing(ping->timeMs());
}

// Also copies the outcome to the static RateScript::InternetCheck. A failed check arrives as -1
// and takes the offline branch.
void MachineScript::OnPing(int timeMs) {
    if (timeMs > 2) {
        Log::Info("IntenetON", this);
        SetText(CheckInternet, "Internet Ready! Spin Ready!");
        internetStatus = true;
        RateScript::InternetCheck = true;
    } else if (timeMs <= 1) {
        SetText(CheckInternet, "Oops! Please check internet connection!");
        Log::Info("IntenetOFF", this);
        internetStatus = false;
        RateScript::InternetCheck = false;
    }
    RefreshSpinButton();
}

void MachineScript::SpinBtn() {
    // The same two conditions as in RefreshSpinButton, checked again because the method is public
    // and can be called without the button.
    if (SpinStart || !internetStatus)
        return;
    FullScreenAdBridge::Of(world()).LoadAd();
    SpinStart = true;
    // Counted at the start of a spin but examined in EndSpin, when this spin is already included.
    ++SpinAds;
    SetShown(Candy, false);
    SetText(PrizeTxt, "");
    RefreshSpinButton();
}

void MachineScript::Update() {
    if (!SpinStart)
        return;
    SetShown(SpinFx, true);
    // Uses the scaled frame time, so the spin stands still while the game is paused.
    _SpinTime -= world().time.deltaTime;
    if (_SpinTime < 0.0f)
        EndSpin();
}

void MachineScript::EndSpin() {
    // The first two spins leave the count at 1 and 2; the third makes it 3, which shows the ad and
    // starts again from 0.
    if (SpinAds > 2) {
        SpinAds = 0;
        ShowBanner();
    }
    SpinStart = false;
    // The countdown has run below zero here; without the reset the next spin would end on its
    // first update.
    _SpinTime = kSpinSeconds;
    RefreshSpinButton();
    SetShown(SpinFx, false);
    SetShown(Candy, true);
    // One roll decides both colour and prize, so they always match: 985 is tier 3, the gold colour
    // and 50 gears.
    KetQua = world().random.Range(0, 1000);
    int tier = TierForRoll(KetQua);
    int prize = PrizeForRoll(KetQua);
    if (ChangeSkin)
        ChangeSkin->color = kTierColors[tier];
    SetText(PrizeTxt, "+" + std::to_string(prize));
    Log::Info("Add " + std::to_string(prize) + " Gear", this);
    if (MetaServices* services = MetaServices::Get())
        Warn(services->ledger().IncreaseFunds(kGearCurrency, prize));
}

void MachineScript::ShowBanner() {
    FullScreenAdBridge::Of(world()).ShowAd();
}

void MachineScript::CloseAdsPanel() {
    SetShown(SpinAdsPanel, false);
}

void MachineScript::RateBtnFc() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    SaveStore& save = services->save();
    auto rated = save.Exists("Rate") ? save.LoadBool("Rate") : ErrorOr<bool>(false);
    // Already rewarded: the button goes away and nothing is paid.
    if (!rated.IsError() && rated.Value()) {
        SetShown(RateBtn, false);
        return;
    }
    if (!internetStatus)
        return;
    services->OpenPage(services->settings().pages.store);
    // Once stored, the flag makes a later press stop at the check above, which keeps the 200 gears
    // a single reward.
    Warn(save.Save(true, "Rate"));
    SetShown(RateBtn, false);
    Warn(services->ledger().IncreaseFunds(kGearCurrency, 200));
}

void MachineScript::ShowRewardedVideo() {
    VideoAds& videos = VideoAds::Of(world());
    if (!videos.IsReady(VideoAds::kRewardedPlacement)) {
        // Not in the rules, but a press that does nothing reads as broken.
        SetShown(SpinAdsPanel, true);
        SetText(SpinAdsPanelTxt, "The video is not ready yet.");
        // After a skipped or failed video nothing else asks for the next one.
        videos.Initialize(VideoRewardID, /*testMode=*/false);
        return;
    }
    // The result can arrive after this machine has gone with its scene. The reference then yields
    // null and the result is dropped, where a captured this would dangle.
    Ref<MachineScript> self(this);
    videos.Show(VideoAds::kRewardedPlacement, [self](ShowResult result) {
        if (MachineScript* machine = self.Get())
            machine->HandleShowResult(result);
    });
}

void MachineScript::HandleShowResult(ShowResult result) {
    // Shown first for the two messages; a completed video hides it again.
    SetShown(SpinAdsPanel, true);
    if (result == ShowResult::Failed) {
        SetText(SpinAdsPanelTxt, "Video failed to show!");
    } else if (result == ShowResult::Skipped) {
        SetText(SpinAdsPanelTxt, "Video was skipped!");
    } else {
        SetShown(SpinAdsPanel, false);
        // From 0, two completed videos give 3 and then 6, shown as "Spin x6". The running total is
        // saved, not the increase.
        SpinNum += 3;
        SetText(TextSpinNum, "Spin x" + std::to_string(SpinNum));
        if (MetaServices* services = MetaServices::Get())
            Warn(services->save().Save(SpinNum, "SpinNumber"));
        // Asks for the next video, as the shown one has been used up.
        VideoAds::Of(world()).Initialize(VideoRewardID, /*testMode=*/false);
    }
}

void MachineScript::EscapeBtn() {
    // Loads synchronously and without the loading screen.
    LoadingControl::LoadDirect("Start", /*async=*/false);
}

} // namespace vh
