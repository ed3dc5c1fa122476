/*
 * Runs the end of a campaign level and its pause screen. Awake finds the widgets and binds the
 * buttons, and while enabled the canvas listens to UIMainControl::OnVictory. That event first
 * shows the win or lose screen, with stars and gears paid on a win, and then decides whether to
 * start the timed ad. A rewarded video comes back through OnMessage and pays from the reward the
 * win left behind. Without MetaServices the screens still work, but nothing is saved.
 */
#include "meta/MyCanvasControl.h"

#include "core/GameControl.h"
#include "meta/KeySave.h"
#include "meta/LoadingControl.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"
#include "platform/ui/Text.h"
#include "services/Admobs.h"
#include "ui/UIMainControl.h"

namespace vh {

namespace {

constexpr float kAdDelaySeconds = 3.0f;
// Counted from the showing of the ad, so after a level end the next request comes at 3 + 10 = 13
// seconds.
constexpr float kAdReloadSeconds = 10.0f;

} // namespace

// "Level 7" gives 18 + 14 = 32 and "Level 39" gives 96, while "Level 40" gives a flat 100 instead
// of 98. "Level 07", "Level 41" and "Level 100" give none.
std::optional<int> MyCanvasControl::GetGear(std::string_view levelName) {
    constexpr std::string_view prefix = "Level ";
    // Also rejects the bare prefix, so digits below holds at least one character and front() is
    // valid.
    if (levelName.size() <= prefix.size() || levelName.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view digits = levelName.substr(prefix.size());
    if (digits.size() > 2 || digits.front() == '0')
        return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 40)
        return std::nullopt;
    return n == 40 ? 100 : 18 + 2 * n;
}

int MyCanvasControl::StarsForLife(int life) {
    // A life of 9 gives one star, 10 and 19 give two, 20 gives three. Even zero gives one, so a
    // win always has a star.
    return life < 10 ? 1 : life < 20 ? 2 : 3;
}

void MyCanvasControl::Awake() {
    WidgetFinder find(*this, sceneObject());
    VicCanvas = find.Object("VicCanvas");
    LoseCanvas = find.Object("LoseCanvas");
    // A level whose interface carries its own pause menu leaves the pause screen out of this canvas.
    PauseCanvas = FindDeep(sceneObject(), "PauseCanvas");
    StarList = {find.Object("Star1"), find.Object("Star2"), find.Object("Star3")};
    RewardText = find.TextOf("RewardText");
    // Names in these three lists are optional: each is looked up first, so an absent one is not
    // reported as missing.
    for (const char* name : {"NextBtn", "NextBtnLose"})
        if (FindDeep(sceneObject(), name))
            find.Button(
                name, [this] { NextLvFc(); }, tokens_);
    for (const char* name : {"MenuBtn", "MenuBtnLose", "MenuBtnPause"})
        if (FindDeep(sceneObject(), name))
            find.Button(
                name, [this] { GotoMenu(); }, tokens_);
    for (const char* name : {"RestartBtn", "RestartBtnLose", "RestartBtnPause"})
        if (FindDeep(sceneObject(), name))
            find.Button(
                name, [this] { OnRestartFc(); }, tokens_);
    // Bound without a lookup first, so a canvas lacking this button or the video button is
    // reported.
    find.Button(
        "UpgradeBtn", [this] { OnGOUpgrade(); }, tokens_);
    find.Button(
        "VideoBtn", [this] { WatchVideoAds(); }, tokens_);
    if (PauseCanvas) {
        find.Button(
            "PauseBtn", [this] { onPauseFc(); }, tokens_);
        find.Button(
            "ResumeBtn", [this] { OnResume(); }, tokens_);
    }
    // The result is not used: the canvas carries on with null widgets, which SetShown and SetText
    // ignore.
    find.Report();

    if (SceneObject* holder = world().FindObject("Admob"))
        admob = holder->GetComponent<Admobs>();
    std::string level = SceneManager::Get(world()).activeSceneName();
    Log::Info("sdfdsf" + level, this);
    // The level may have been opened directly (a command line, a test); the store must know where it is.
    if (MetaServices* services = MetaServices::Get())
        if (services->levels().currentLevelName() != level)
            services->levels().SetCurrentLevel(level);
    SetShown(VicCanvas, false);
    SetShown(LoseCanvas, false);
    SetShown(PauseCanvas, false);
    for (SceneObject* star : StarList)
        SetShown(star, false);
}

void MyCanvasControl::Start() {
    // Requested at level start, because FullAdRoutine shows the ad without asking for one first.
    if (Admobs* ads = admob.Get())
        ads->RequestInterstitial();
    MetaServices* services = MetaServices::Get();
    if (services && services->save().Exists(KeySave::KeyAds) && services->save().LoadInt(KeySave::KeyAds).Value() == 1)
        Log::Info("Ads have removed", this);
}

void MyCanvasControl::OnEnable() {
    // Held only while enabled. OnShow runs before OnGameOver, so the result is on screen before
    // the ad timer starts.
    victory_ = UIMainControl::OnVictory.Subscribe([this](bool won) {
        OnShow(won);
        OnGameOver(won);
    });
}

void MyCanvasControl::OnDisable() {
    victory_.Reset();
}

void MyCanvasControl::OnShow(bool won) {
    world().time.timeScale = 1.0f;
    if (won) {
        SetShown(VicCanvas, true);
        AwardStars(GameControl::GetPlayerLife());
        return;
    }
    SetShown(LoseCanvas, true);
    if (MetaServices* services = MetaServices::Get())
        if (!services->levels().IsLocked("Level 2"))
            Log::Info("xong lv sd2", this);
}

// With 15 life left in "Level 5", this gives two stars, a base of 28, a reward of 56 and the flags
// star_1 and star_2.
void MyCanvasControl::AwardStars(int life) {
    StarNum = StarsForLife(life);
    // One star shows the first image; two show the second and third; three show all.
    static constexpr bool kShown[3][3] = {{true, false, false}, {false, true, true}, {true, true, true}};
    // The row index relies on StarsForLife returning 1 to 3.
    for (int i = 0; i < 3; ++i)
        SetShown(StarList[i], kShown[StarNum - 1][i]);
    std::vector<std::string> flags;
    for (int i = 1; i <= StarNum; ++i)
        flags.push_back("star_" + std::to_string(i));

    MetaServices* services = MetaServices::Get();
    std::string level = services ? services->levels().currentLevelName() : std::string();
    // A level without a known base, or a missing store, leaves ScoreNum as content set it.
    if (std::optional<int> base = GetGear(level))
        ScoreNum = *base;
    reward = StarNum * ScoreNum;
    // Written before the save, so the player sees the amount even when recording fails.
    SetText(RewardText, std::to_string(reward) + " Gear");
    if (!services)
        return;
    // Stars, completion and gears go to disk together, so a crash never leaves a paid level unrecorded or a
    // recorded one unpaid.
    if (auto recorded = services->stores().RecordLevelWin(level, flags, kGearCurrency, reward); recorded.IsError())
        Log::Warning("level end: " + recorded.GetError().message, this);
}

void MyCanvasControl::X2ScoreReward() {
    // Twice the level's reward, the same for every video: the shown number is not fed back in.
    int amount = 2 * reward;
    // After a reward of 56 this shows and pays 112, on top of the 56 already recorded.
    SetText(RewardText, std::to_string(amount) + " Gear");
    if (MetaServices* services = MetaServices::Get())
        if (auto paid = services->ledger().IncreaseFunds(kGearCurrency, amount); paid.IsError())
            Log::Warning(paid.GetError().message, this);
}

bool MyCanvasControl::OnMessage(std::string_view name) {
    // Must match the callBackFunc string set in WatchVideoAds; other names are declined with
    // false.
    if (name != "X2ScoreReward")
        return false;
    X2ScoreReward();
    return true;
}

void MyCanvasControl::OnGameOver(bool /*playerWon*/) {
    MetaServices* services = MetaServices::Get();
    // Only a saved 0 leads to an ad. A missing key, a failed read or another number means none.
    if (!services || !services->save().Exists(KeySave::KeyAds))
        return;
    auto ads = services->save().LoadInt(KeySave::KeyAds);
    if (ads.IsError())
        return;
    if (ads.Value() == 1)
        Log::Info("Ads have removed", this);
    else if (ads.Value() == 0)
        StartRoutine(FullAdRoutine());
}

Routine MyCanvasControl::FullAdRoutine() {
    co_await WaitSeconds(kAdDelaySeconds);
    // The controller is asked for again after each wait, since it may have gone in the meantime.
    if (Admobs* ads = admob.Get())
        ads->ShowAds();
    co_await WaitSeconds(kAdReloadSeconds);
    if (Admobs* ads = admob.Get())
        ads->RequestInterstitial();
}

Routine MyCanvasControl::ReloadAdRoutine() {
    co_await WaitSeconds(kAdReloadSeconds);
    if (Admobs* ads = admob.Get())
        ads->RequestInterstitial();
}

void MyCanvasControl::NextLvFc() {
    world().time.timeScale = 1.0f;
    // Stays the target when there is no next level or the next one is "Level 40".
    std::string target = "LevelSelect";
    if (MetaServices* services = MetaServices::Get())
        if (std::optional<std::string> next = services->levels().NextLevelName(); next && *next != "Level 40")
            target = *next;
    LoadingControl::GoVia(target);
}

void MyCanvasControl::GotoMenu() {
    world().time.timeScale = 1.0f;
    LoadingControl::GoVia("LevelSelect");
}

void MyCanvasControl::OnGOUpgrade() {
    world().time.timeScale = 1.0f;
    LoadingControl::GoVia("Upgrade");
}

void MyCanvasControl::OnRestartFc() {
    GameControl::RestartScene();
}

void MyCanvasControl::onPauseFc() {
    // Only a running game pauses; pressing it again while paused must not resume under the pause screen.
    if (!GameControl::IsGamePlaying())
        return;
    UIMainControl::TogglePause();
    SetShown(PauseCanvas, true);
}

void MyCanvasControl::OnResume() {
    // Resuming relies on a toggle, so without this check a call in a running game would pause it.
    if (!GameControl::IsGamePaused())
        return;
    UIMainControl::TogglePause();
    SetShown(PauseCanvas, false);
}

void MyCanvasControl::WatchVideoAds() {
    if (Admobs* ads = admob.Get()) {
        // Object and message name are set before RewardShow, so they are in place when the reward
        // arrives.
        ads->callBaclObject = &sceneObject();
        ads->callBackFunc = "X2ScoreReward";
        ads->RewardShow();
    } else {
        Log::Warning("no ads controller in this level", this);
    }
}

void MyCanvasControl::OnviewFullAds() {
    Log::Info("Ads Ok", this);
    if (Admobs* ads = admob.Get())
        ads->ShowAds();
    StartRoutine(ReloadAdRoutine());
}

void MyCanvasControl::Hotdemo() {
    if (MetaServices* services = MetaServices::Get())
        if (auto paid = services->ledger().IncreaseFunds(kGearCurrency, 54); paid.IsError())
            Log::Warning(paid.GetError().message, this);
}

} // namespace vh
