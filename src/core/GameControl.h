// The controller of one level: brings the level's managers up in a fixed order, owns the game state, the
// player's life, fast forward and the scene links, and decides the end of the game.
#pragma once

#include "platform/Component.h"
#include "platform/Vector3.h"

#include <string>
#include <vector>

namespace vh {

class UnitCreep;
class UnitTower;

enum class _GameState { Play = 0, Pause = 1, Over = 2 };

class GameControl : public Component {
public:
    bool gameStarted = false;
    _GameState gameState = _GameState::Play;
    float ffSpeed = 2.5f;
    bool fastforward = false;
    bool playerWon = false;
    int levelID = 1;
    bool capLife = false;
    int playerLifeCap = 0;
    int playerLife = 10;
    bool enableLifeGen = false;
    float lifeRegenRate = 0.1f;
    float sellTowerRefundRatio = 0.5f;
    bool resetTargetAfterShoot = true;
    std::string nextScene;
    std::string mainMenu;
    float timeStep = 0.015f;
    static inline GameControl* instance = nullptr;
    // The fast-forward speed in use while `fastforward` is on.
    float speed = 1.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void StartGame();
    static bool IsGameStarted();
    static _GameState GetGameState();
    static bool IsGamePlaying();
    static bool IsGamePaused();
    static bool IsGameOver();
    static void FastForward(bool flag);
    static void FastForwardOn() { FastForward(true); }
    static void FastForwardOff() { FastForward(false); }
    static bool IsFastForwardOn();
    // The speeds the fast-forward button and key step through: 1, the level's ffSpeed, 5 and 10 (in rising
    // order, without repeats). Every speed runs the same game frames; only more of them per picture.
    static std::vector<float> GetSpeedSteps();
    // The speed the level runs at while it plays (1 without fast forward).
    static float GetSpeed();
    // A speed above 1 turns fast forward on at that speed; 1 or below turns it off.
    static void SetSpeed(float speed);
    // The next step after the current speed, back to 1 after the last.
    static void CycleSpeed();
    static float NextSpeed();
    static bool HasPlayerWon();
    static int GetLevelID();
    static int GetPlayerLife();
    // -1 when life has no cap.
    static int GetPlayerLifeCap();
    static bool ResetTargetAfterShoot();
    static float GetSellTowerRefundRatio();
    static void GainLife(int value);
    static void OnCreepReachDestination(UnitCreep* unit);
    static void GameOver(bool won);
    static UnitTower* Select(Vector3 pointer);
    static void SelectTower(UnitTower* tower);
    static void ClearSelectedTower() { SelectTower(nullptr); }
    static void TowerScanAngleChanged(UnitTower* tower);
    static void PauseGame();
    static void ResumeGame();
    static void Load(const std::string& levelName);
    static void LoadNextScene();
    static void LoadMainMenu();
    static void RestartScene();

    void _GainLife(int value);
    void _OnCreepReachDestination(UnitCreep* unit);
    void _SelectTower(UnitTower* tower);

private:
    Routine LifeRegenRoutine();
    void _Load(const std::string& levelName);
};

} // namespace vh
