/*
 * Keeps the level's status display current: life, wave, resources, speed and the countdown to the
 * next wave. Start builds the resource items and fills in every value once; after that, events
 * subscribed in OnEnable trigger the refreshes, and only the timer is rewritten each frame. Most
 * handlers read the current value from the managers instead of trusting the event's argument. The
 * spawn button is hidden by moving it far off screen and shown by restoring the position saved in
 * Start.
 */
#include "ui/UIHUD.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "platform/NumberFormat.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "powers/PerkManager.h"
#include "ui/UIMainControl.h"
#include "waves/SpawnManager.h"

#include <cmath>

namespace vh {

// A cap below 1 counts as no cap: 7 with cap 20 reads "7/20", with cap 0 just "7".
std::string UIHUD::LifeText(int life, int cap) {
    return cap >= 1 ? std::to_string(life) + "/" + std::to_string(cap) : std::to_string(life);
}

// The total is left out when it is below 1, so wave 3 reads "Wave: 3" or, with 10 in all, "Wave:
// 3/10".
std::string UIHUD::WaveText(int waveID, int totalWaves) {
    std::string text = "Wave: " + std::to_string(waveID);
    if (totalWaves >= 1)
        text += "/" + std::to_string(totalWaves);
    return text;
}

std::string UIHUD::TimerText(float t) {
    std::string text;
    WriteTimerText(text, t);
    return text;
}

// Replaces the content of the given string so its storage can be reused. From 60 seconds up only
// whole minutes are shown, rounded down: 125 gives "2m", while 12.5 gives "12.5s". Zero or less
// leaves the text empty.
void UIHUD::WriteTimerText(std::string& out, float t) {
    out.clear();
    if (t <= 0.0f)
        return;
    out += "Next Wave in ";
    if (t >= 60.0f) {
        out += std::to_string(static_cast<int>(t / 60.0f));
        out += 'm';
    } else {
        out += FormatFixed(t, 1);
        out += 's';
    }
}

void UIHUD::Awake() {
    UIPanel::Awake();
    instance = this;
    butSpawn = UIButton(butSpawnObj.Get());
    butFF = UIButton(butFFObj.Get());
}

void UIHUD::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void UIHUD::OnEnable() {
    lifeToken_ = Kelvo::onLifeE.Subscribe([this](int v) { OnLife(v); });
    ffToken_ = Kelvo::onFastForwardE.Subscribe([this](bool f) { OnFastForward(f); });
    waveToken_ = Kelvo::onNewWaveE.Subscribe([this](int id) { OnNewWave(id); });
    spawnToken_ = Kelvo::onEnableSpawnE.Subscribe([this] { OnEnableSpawn(); });
    rscToken_ = Kelvo::onResourceE.Subscribe([this](const std::vector<int>&) { OnResourceChanged(); });
}

void UIHUD::OnDisable() {
    lifeToken_.Reset();
    ffToken_.Reset();
    waveToken_.Reset();
    spawnToken_.Reset();
    rscToken_.Reset();
}

void UIHUD::Start() {
    const std::vector<Rsc>& resources = ResourceManager::GetResourceList();
    for (size_t i = 0; i < resources.size(); ++i) {
        // The authored item serves the first resource and is cloned for the others. Items are
        // added in resource order, so OnResourceChanged can pair the two lists by index.
        UIObject item = i == 0 ? UIObject(rscItemTemplate.Get())
                               : UIObject::Clone(rscItemTemplate.Get(), "Rsc" + std::to_string(i + 1));
        if (!item.rootObj)
            break;
        UI::SetIcon(item.imgIcon.Get(), resources[i].icon);
        if (Text* label = item.label.Get())
            label->text = std::to_string(resources[i].value);
        rscItemList.push_back(item);
    }
    if (Text* t = txtLvname.Get())
        t->text = levelName.empty() ? SceneManager::Get(world()).activeSceneName() : levelName;
    // Must be read before OnNewWave(0) below moves the button away, or the off-screen place would
    // be saved as its default.
    if (Transform* t = butSpawn.rootT.Get())
        butSpawnDefaultPos = t->localPosition();
    if (SceneObject* perk = butPerkMenuObj.Get())
        perk->SetActive(PerkManager::IsOn());

    auto press = [this](void (UIHUD::*fn)()) { return [this, fn](SceneObject*, int) { (this->*fn)(); }; };
    butSpawn.SetCallback(nullptr, nullptr, press(&UIHUD::OnSpawnButton), nullptr);
    butFF.SetCallback(nullptr, nullptr, press(&UIHUD::OnFFButton), nullptr);
    if (SceneObject* p = butPerkMenuObj.Get())
        UIObject(p).SetCallback(nullptr, nullptr, press(&UIHUD::OnPerkButton), nullptr);
    if (SceneObject* p = butPauseObj.Get())
        UIObject(p).SetCallback(nullptr, nullptr, press(&UIHUD::OnMenuButton), nullptr);

    // Events report only later changes, so the handlers are called once by hand. OnNewWave(0)
    // hides the spawn button, and OnEnableSpawn must come after it to bring the button back when
    // spawning has not started.
    OnLife();
    OnNewWave(0);
    if (SpawnManager::instance && !SpawnManager::instance->IsSpawningStarted())
        OnEnableSpawn();
    OnFastForward(GameControl::IsFastForwardOn());
}

void UIHUD::Update() {
    // The key goes through the button's handler, so the check for a playing game covers both.
    if (world().input.GetActionDown(InputAction::FastForward))
        OnFFButton();
    if (Text* t = txtTimer.Get())
        WriteTimerText(t->text, SpawnManager::GetTimeToNextSpawn()); // every frame: into the label's own buffer
}

void UIHUD::OnLife(int) {
    if (Text* t = txtLife.Get())
        t->text = LifeText(GameControl::GetPlayerLife(), GameControl::GetPlayerLifeCap());
}

// Wave 0 is the initial call from Start: it leaves the spawn button's authored label in place, and
// later waves change it to "Next Wave".
void UIHUD::OnNewWave(int waveID) {
    if (Text* t = txtWave.Get())
        t->text = WaveText(waveID, SpawnManager::GetTotalWaveCount());
    if (Transform* t = butSpawn.rootT.Get())
        t->SetLocalPosition({butSpawnDefaultPos.x, 99999.0f, butSpawnDefaultPos.z});
    if (waveID > 0)
        if (Text* label = butSpawn.label.Get())
            label->text = "Next Wave";
}

// Restores the position and also activates the object, in case it was inactive in the scene.
void UIHUD::OnEnableSpawn() {
    if (Transform* t = butSpawn.rootT.Get())
        t->SetLocalPosition(butSpawnDefaultPos);
    if (SceneObject* o = butSpawn.rootObj.Get())
        o->SetActive(true);
}

// Stops at the shorter list, since Start may have built fewer items than there are resources.
void UIHUD::OnResourceChanged() {
    const std::vector<Rsc>& resources = ResourceManager::GetResourceList();
    for (size_t i = 0; i < rscItemList.size() && i < resources.size(); ++i) {
        if (Text* label = rscItemList[i].label.Get())
            label->text = std::to_string(resources[i].value);
    }
}

// The flag only decides the icon; the texts and the badge follow GameControl's speed. At normal
// speed or below, the indicator is blank and the badge hidden.
void UIHUD::OnFastForward(bool flag) {
    UIButton::SetShown(butFF.imgIcon, !flag);
    // The button names the speed its next press gives; the indicator the speed the level runs at now.
    if (Text* label = butFF.label.Get())
        label->text = SpeedText(GameControl::NextSpeed());
    if (Text* t = txtSpeed.Get())
        t->text = GameControl::GetSpeed() > 1.0f ? "Speed " + SpeedText(GameControl::GetSpeed()) : "";
    if (SceneObject* badge = speedBadgeObj.Get())
        badge->SetActive(GameControl::GetSpeed() > 1.0f);
}

// The button is moved away at once, so it cannot be pressed again until OnEnableSpawn returns it.
void UIHUD::OnSpawnButton() {
    SpawnManager::Spawn();
    if (Transform* t = butSpawn.rootT.Get())
        t->SetLocalPosition({butSpawnDefaultPos.x, 99999.0f, butSpawnDefaultPos.z});
    if (Text* label = butSpawn.label.Get())
        label->text = "Next Wave";
}

void UIHUD::OnFFButton() {
    // Fast forward only means something while the level plays; paused it would leave the time scale up
    // with the state still paused.
    if (!GameControl::IsGamePlaying())
        return;
    GameControl::CycleSpeed();
}

std::string UIHUD::SpeedText(float speed) {
    std::string n = FormatDefault(speed);
    return "x" + n;
}

void UIHUD::OnPerkButton() {
    UIMainControl::OnPerkMenu();
}

void UIHUD::OnMenuButton() {
    UIMainControl::TogglePause();
}

} // namespace vh
