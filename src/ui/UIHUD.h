// The level's heads-up display: life (with its cap), wave "n/total", resources, the next-wave timer, and
// the spawn, fast-forward, perk and pause buttons.
#pragma once

#include "ui/UI.h"
#include "ui/UIPanel.h"

#include <string>
#include <vector>

namespace vh {

class Text;

class UIHUD : public UIPanel {
public:
    Ref<Text> txtLife;
    Ref<Text> txtWave;
    Ref<Text> txtLvname;
    std::vector<UIObject> rscItemList;
    Ref<Text> txtTimer;
    UIButton butSpawn;
    Vector3 butSpawnDefaultPos;
    UIButton butFF;
    Ref<SceneObject> butPerkMenuObj;
    static inline UIHUD* instance = nullptr;
    // Authored: the first resource item and the button objects.
    Ref<SceneObject> rscItemTemplate;
    Ref<SceneObject> butSpawnObj;
    Ref<SceneObject> butFFObj;
    Ref<SceneObject> butPauseObj;
    // The level's name as the level-progress store knows it; the scene's name otherwise.
    std::string levelName;
    // Optional: the current speed while fast forward is on ("Speed x10"), empty at normal speed.
    Ref<Text> txtSpeed;
    // Optional: the indicator's background, shown only while fast forward is on.
    Ref<SceneObject> speedBadgeObj;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static UIHUD* GetInstance() { return instance; }

    void OnSpawnButton();
    void OnFFButton();
    void OnPerkButton();
    void OnMenuButton();

    void OnLife(int changed = 0);
    void OnFastForward(bool flag);
    void OnNewWave(int waveID);
    void OnEnableSpawn();
    void OnResourceChanged();

    // The texts shown, for the display and for tests.
    static std::string LifeText(int life, int cap);
    static std::string WaveText(int waveID, int totalWaves);
    static std::string TimerText(float secondsToNextSpawn);
    static void WriteTimerText(std::string& out, float secondsToNextSpawn);
    static std::string SpeedText(float speed);

private:
    EventToken lifeToken_, ffToken_, waveToken_, spawnToken_, rscToken_;
};

} // namespace vh
