/*
 * Turns the wave reached in an endless run into a score, a payout and a shareable result.
 * EndLessControl does its scoring once in Start: it settles the best wave, submits it, rolls the
 * reward and pays it to the ledger. A rewarded video later comes back through OnMessage and pays
 * again from the same roll. ScoreEndless instead adds gears to a saved counter and captures the
 * screen in a routine. EndLessPanelShow wakes the services early and shows its panel on the
 * victory event.
 */
#include "meta/EndLessControl.h"

#include "meta/KeySave.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/Text.h"
#include "services/Admobs.h"
#include "services/GameServicesManager.h"
#include "ui/UIMainControl.h"
#include "waves/SpawnManager.h"

namespace vh {

void EndLessControl::Awake() {
    WidgetFinder find(*this, sceneObject());
    TextWave = find.TextOf("TextWave");
    TextGear = find.TextOf("TextGear");
    TextBest = find.TextOf("TextBest");
    BestTag = find.Object("BestTag");
    find.Button(
        "EndlessVideoBtn", [this] { WatchVideoAds(); }, tokens_);
    find.Button(
        "EndlessBoardBtn", [this] { showLeaderBoard(); }, tokens_);
    // Has to follow the lookups above, since it reports on what they found.
    find.Report();
}

void EndLessControl::Start() {
    // Wave IDs count from 0, so ID 9 is shown and scored as wave 10.
    Score = SpawnManager::GetCurrentWaveID() + 1;
    HighScore = GetHighScore(Score);
    SubmitScore(HighScore);
    // Rolled once and kept, because X2ScoreReward pays from this number: wave 10 with a roll of 4
    // gives 40.
    runReward_ = Score * world().random.Range(3, 7);
    SetText(TextBest, "Best wave\n" + std::to_string(HighScore));
    SetText(TextWave, "Current wave\n" + std::to_string(Score));
    SetText(TextGear, std::to_string(runReward_));
    if (MetaServices* services = MetaServices::Get())
        Warn(services->ledger().IncreaseFunds(kGearCurrency, runReward_));
}

int EndLessControl::GetHighScore(int score) {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return score;
    SaveStore& save = services->save();
    int stored = 0;
    if (save.Exists(KeySave::KeyHighScore)) {
        auto loaded = save.LoadInt(KeySave::KeyHighScore);
        // A stored value that fails to load counts as 0, like a missing one, so this run's wave
        // becomes the best.
        stored = loaded.IsError() ? 0 : loaded.Value();
    }
    // With 12 stored, a run to wave 12 or 15 is saved and shows the tag, while a run to wave 9
    // returns 12 and writes nothing.
    if (stored <= score) {
        Warn(save.Save(score, KeySave::KeyHighScore));
        SetShown(BestTag, true);
        return score;
    }
    return stored;
}

void EndLessControl::SubmitScore(int score) {
    if (GameServicesManager::Instance)
        GameServicesManager::Instance->submitLeaderboardScore(score);
    else
        Log::Warning("no game-services manager; the best wave is not submitted", this);
}

void EndLessControl::WatchVideoAds() {
    if (Admobs* ads = Admobs::Find(world())) {
        // The target and function name must be in place before RewardShow, and the name must match
        // the one OnMessage accepts, or the reward is never paid.
        ads->callBaclObject = &sceneObject();
        ads->callBackFunc = "X2ScoreReward";
        ads->RewardShow();
    }
}

void EndLessControl::X2ScoreReward() {
    // Twice the run's reward for each completed video, never twice what the panel last showed.
    Score = 2 * runReward_;
    SetText(TextGear, std::to_string(Score));
    if (MetaServices* services = MetaServices::Get())
        Warn(services->ledger().IncreaseFunds(kGearCurrency, Score));
}

bool EndLessControl::OnMessage(std::string_view name) {
    if (name != "X2ScoreReward")
        return false;
    X2ScoreReward();
    return true;
}

void EndLessControl::showLeaderBoard() {
    if (GameServicesManager::Instance)
        GameServicesManager::Instance->showLeaderboard();
}

void ScoreEndless::Awake() {
    WidgetFinder find(*this, sceneObject());
    TextWave = find.TextOf("ScoreWave");
    TextGear = find.TextOf("ScoreGear");
    find.Button(
        "ShareBtn", [this] { ShareFB(); }, tokens_);
    find.Report();
}

void ScoreEndless::Start() {
    int wave = SpawnManager::GetCurrentWaveID() + 1;
    int gears = 2 * wave;
    SetText(TextWave, std::to_string(wave));
    SetText(TextGear, "You Got: " + std::to_string(gears));
    MetaServices* services = MetaServices::Get();
    if (!services || !services->save().Exists(KeySave::KeyGear))
        return;
    auto gear = services->save().LoadInt(KeySave::KeyGear);
    // Written only after a successful load; saving after a failed one would replace the player's
    // total with this run's gears alone. A saved 7 and wave 5 give 7 + 10 = 17.
    if (!gear.IsError())
        Warn(services->save().Save(gear.Value() + gears, KeySave::KeyGear));
}

void ScoreEndless::ShareFB() {
    StartRoutine(ShareRoutine());
}

Routine ScoreEndless::ShareRoutine() {
    // The capture has to wait until the frame is fully drawn, which is why sharing runs as a
    // routine.
    co_await WaitEndOfFrame();
    MetaServices* services = MetaServices::Get();
    if (!services)
        co_return;
    RgbImage shot = ScreenCapture::Of(world()).Capture();
    if (shot.empty()) {
        Log::Warning("nothing on screen to share", this);
        co_return;
    }
    ShareRequest request;
    const ShareSettings& share = services->settings().share;
    request.caption = share.caption.empty() ? "Share Text" : share.caption;
    request.message = share.message.empty() ? "Vornhald" : share.message;
    request.packageFilter = share.packageFilter.empty() ? "Sample Text" : share.packageFilter;
    request.width = shot.width;
    request.height = shot.height;
    // The pixels are moved out to spare a copy, so shot.rgb must not be read after this.
    request.rgb = std::move(shot.rgb);
    auto shared = services->share->ShareImage(request);
    if (shared.IsError()) {
        Log::Warning("share: " + shared.GetError().message, this);
        co_return;
    }
    // Reached only on success; a failed share leaves the previous destination in place.
    sharedTo_ = shared.Value().string();
    Log::Info("shared to " + sharedTo_, this);
}

void EndLessPanelShow::Awake() {
    // The run's stores and local providers must reach the world's services before the scene's ads and
    // game-services controllers start; the result panel itself stays asleep until the run ends.
    MetaServices::Get();
}

void EndLessPanelShow::OnEnable() {
    // The event's flag is ignored, so the panel appears whatever its value. The handler captures
    // this, so the token has to be dropped in OnDisable.
    token_ = UIMainControl::OnVictory.Subscribe([this](bool) { SetShown(panel.Get(), true); });
}

void EndLessPanelShow::OnDisable() {
    token_.Reset();
}

} // namespace vh
