// Level control: the waking order, life, fast forward, pause, game over and scene links.
#include "core/GameControl.h"

#include "core/Amounts.h"
#include "core/Kelvo.h"
#include "core/LevelManager.h"
#include "core/ObjectPoolManager.h"
#include "core/ResourceManager.h"
#include "platform/Log.h"
#include "platform/Mathf.h"
#include "platform/Screen.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "powers/PerkManager.h"
#include "ui/IndicatorControl.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

// Managers of the scene in their fixed bring-up order; equal kinds (several routes) keep scene order.
std::vector<LevelManager*> ManagersInOrder(World& world) {
    // The list is built afresh from the world on each call, so Awake and Start each see the
    // managers present at that moment.
    std::vector<LevelManager*> managers = world.FindObjectsOfType<LevelManager>();
    std::stable_sort(managers.begin(), managers.end(), [](LevelManager* a, LevelManager* b) {
        return static_cast<int>(a->GetInitOrder()) < static_cast<int>(b->GetInitOrder());
    });
    return managers;
}

} // namespace

void GameControl::Awake() {
    world().time.fixedDeltaTime = timeStep;
    Screen::sleepTimeout = Screen::kNeverSleep;
    // Published before any manager runs, so that static GameControl calls made during their Init
    // find this level.
    instance = this;
    ObjectPoolManager::Init();
    // Grid, route search and routes first, then the databases, then the managers that read them.
    bool databasesLoaded = false;
    for (LevelManager* manager : ManagersInOrder(world())) {
        // The first manager at or past the Resource stage triggers the load, just before its own
        // Init; the flag keeps later managers from loading again.
        if (!databasesLoaded && manager->GetInitOrder() >= LevelManager::InitOrder::Resource) {
            Kelvo::InitDB();
            databasesLoaded = true;
        }
        manager->Init();
    }
    // Covers a scene whose managers all come before the Resource stage, or which has none.
    if (!databasesLoaded)
        Kelvo::InitDB();
    world().time.timeScale = 1.0f;
}

// The second bring-up phase. Awake has already taken its managers through Init, so OnLevelStart
// can build on what the others prepared.
void GameControl::Start() {
    for (LevelManager* manager : ManagersInOrder(world()))
        manager->OnLevelStart();
    Physics::Get(world()).IgnoreLayerCollision(Kelvo::GetLayerShootObject(), Kelvo::GetLayerShootObject(), true);
    // The cap includes the perk modifier, so it is applied here and not to the loaded value alone.
    // With life 25, cap 15 and a modifier of 5, the level starts with 20.
    if (capLife)
        playerLife = std::min(playerLife, GetPlayerLifeCap());
    // The flag is read once; setting it later does not start regeneration.
    if (enableLifeGen)
        StartRoutine(LifeRegenRoutine());
}

void GameControl::OnDestroy() {
    // Only the registered controller clears the pointer. If another one has already taken over in
    // its Awake, this one must not wipe it.
    if (instance == this)
        instance = nullptr;
}

void GameControl::StartGame() {
    if (instance)
        instance->gameStarted = true;
}
bool GameControl::IsGameStarted() {
    return instance && instance->gameStarted;
}
_GameState GameControl::GetGameState() {
    // Without a level this reads as Play while IsGamePlaying gives false, so the two are not
    // interchangeable.
    return instance ? instance->gameState : _GameState::Play;
}
bool GameControl::IsGamePlaying() {
    return instance && instance->gameState == _GameState::Play;
}
bool GameControl::IsGamePaused() {
    return instance && instance->gameState == _GameState::Pause;
}
bool GameControl::IsGameOver() {
    return instance && instance->gameState == _GameState::Over;
}
bool GameControl::IsFastForwardOn() {
    return instance && instance->fastforward;
}
bool GameControl::HasPlayerWon() {
    return instance && instance->playerWon;
}
int GameControl::GetLevelID() {
    return instance ? instance->levelID : 0;
}
int GameControl::GetPlayerLife() {
    return instance ? instance->playerLife : 0;
}
bool GameControl::ResetTargetAfterShoot() {
    return instance && instance->resetTargetAfterShoot;
}
float GameControl::GetSellTowerRefundRatio() {
    return instance ? instance->sellTowerRefundRatio : 0.0f;
}

int GameControl::GetPlayerLifeCap() {
    if (!instance || !instance->capLife)
        return -1;
    return instance->playerLifeCap + PerkManager::GetLifeCapModifier();
}

void GameControl::FastForward(bool flag) {
    if (!instance)
        return;
    if (instance->gameState == _GameState::Over)
        flag = false;
    // The clock, the flag and the speed change together, and Kelvo is told last, so whoever reacts
    // reads the new values.
    instance->world().time.timeScale = flag ? instance->ffSpeed : 1.0f;
    instance->fastforward = flag;
    instance->speed = flag ? instance->ffSpeed : 1.0f;
    Kelvo::OnFastForward(flag);
}

std::vector<float> GameControl::GetSpeedSteps() {
    // An ffSpeed above 1 joins the fixed steps, otherwise 2.5 does. An ffSpeed of 5 sorts to 1, 5,
    // 5, 10 and ends as 1, 5, 10; unique drops only neighbours, so the sort must come first.
    std::vector<float> steps = {1.0f, 5.0f, 10.0f};
    if (instance && instance->ffSpeed > 1.0f)
        steps.push_back(instance->ffSpeed);
    else
        steps.push_back(2.5f);
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

float GameControl::GetSpeed() {
    return instance && instance->fastforward ? instance->speed : 1.0f;
}

void GameControl::SetSpeed(float speed) {
    if (!instance)
        return;
    // The end panel always runs at normal speed, whatever key or button asks.
    if (speed <= 1.0f || instance->gameState == _GameState::Over) {
        FastForward(false);
        return;
    }
    // Set directly because FastForward(true) would put ffSpeed in place of the requested speed.
    instance->world().time.timeScale = speed;
    instance->fastforward = true;
    instance->speed = speed;
    Kelvo::OnFastForward(true);
}

float GameControl::NextSpeed() {
    const float now = GetSpeed();
    for (float step : GetSpeedSteps()) {
        // The small margin keeps rounding from offering the current step again. A speed between
        // steps moves up to the next one: 7 goes to 10.
        if (step > now + 1e-4f)
            return step;
    }
    return 1.0f;
}

void GameControl::CycleSpeed() {
    SetSpeed(NextSpeed());
}

void GameControl::GainLife(int value) {
    if (instance)
        instance->_GainLife(value);
}

void GameControl::_GainLife(int value) {
    playerLife = AddSaturated(playerLife, value);
    if (capLife)
        playerLife = std::min(playerLife, GetPlayerLifeCap());
    // The requested change, even when the cap cut it.
    Kelvo::OnLife(value);
}

void GameControl::OnCreepReachDestination(UnitCreep* unit) {
    if (instance)
        instance->_OnCreepReachDestination(unit);
}

void GameControl::_OnCreepReachDestination(UnitCreep* unit) {
    // A missing unit costs nothing, yet listeners are still told of a change of 0. With life 2 and
    // a cost of 3 the change is -3, life stops at 0 and the game is lost.
    const int change = NegateSaturated(unit ? unit->lifeCost : 0);
    playerLife = std::max(0, AddSaturated(playerLife, change));
    Kelvo::OnLife(change);
    if (playerLife <= 0)
        GameOver(false);
}

void GameControl::GameOver(bool won) {
    // The first result stands; later creeps reaching the end cannot turn a win into a loss.
    if (!instance || instance->gameState == _GameState::Over)
        return;
    instance->playerWon = won;
    // Runs while the state is not yet Over, but with playerWon already set.
    ResourceManager::OnGameOver(won);
    instance->gameState = _GameState::Over;
    // The end panel's fades and buttons are not meant to race at the play speed.
    if (instance->fastforward)
        FastForward(false);
    Kelvo::OnGameOver(won);
}

UnitTower* GameControl::Select(Vector3 pointer) {
    if (!instance)
        return nullptr;
    World& w = instance->world();
    Camera* camera = Camera::main(w);
    if (!camera)
        return nullptr;
    RaycastHit hit;
    if (!Physics::Get(w).Raycast(camera->ScreenPointToRay(pointer), hit, Mathf::Infinity,
                                 LayerMask(1u << Kelvo::GetLayerTower())))
        return nullptr;
    // The component is looked up on the collider's own object, so a hit on an object without a
    // UnitTower gives null.
    return hit.collider->sceneObject().GetComponent<UnitTower>();
}

void GameControl::SelectTower(UnitTower* tower) {
    if (instance)
        instance->_SelectTower(tower);
}

void GameControl::_SelectTower(UnitTower* tower) {
    if (tower)
        IndicatorControl::ShowTowerRangeIndicator(tower);
    else
        IndicatorControl::ClearRangeIndicator();
}

void GameControl::TowerScanAngleChanged(UnitTower* tower) {
    IndicatorControl::TowerScanAngleChanged(tower);
}

void GameControl::PauseGame() {
    if (!instance)
        return;
    // Must come before the zero below, because FastForward itself sets the clock to 1 and would
    // undo the pause.
    FastForward(false);
    instance->gameState = _GameState::Pause;
    instance->world().time.timeScale = 0.0f;
}

void GameControl::ResumeGame() {
    if (!instance)
        return;
    // Pausing dropped fast forward, so play resumes at normal speed and not at the earlier one.
    instance->gameState = _GameState::Play;
    instance->world().time.timeScale = 1.0f;
}

void GameControl::Load(const std::string& levelName) {
    if (instance)
        instance->_Load(levelName);
}

void GameControl::_Load(const std::string& levelName) {
    if (levelName.empty()) {
        Log::Warning("Trying to load unspecificed scene", this);
        return;
    }
    // Reset before loading, so that a scene left while paused or sped up does not pass its clock
    // on.
    world().time.timeScale = 1.0f;
    // A missing or broken scene is logged by the scene manager and the level goes on.
    (void)SceneManager::Get(world()).LoadScene(levelName, LoadSceneMode::Single);
}

void GameControl::LoadNextScene() {
    if (instance)
        instance->_Load(instance->nextScene);
}

void GameControl::LoadMainMenu() {
    if (instance)
        instance->_Load(instance->mainMenu);
}

void GameControl::RestartScene() {
    if (!instance)
        return;
    // The resource manager is told before the reload is requested, while this level is still in
    // place.
    ResourceManager::OnRestartLevel();
    World& w = instance->world();
    w.time.timeScale = 1.0f;
    if (Scene* active = w.activeScene())
        (void)SceneManager::Get(w).LoadScene(active->name, LoadSceneMode::Single);
}

Routine GameControl::LifeRegenRoutine() {
    float accumulator = 0.0f;
    while (true) {
        co_await WaitSeconds(1.0f);
        // Fractions carry over between seconds: at a rate of 0.1 a life arrives about every ten
        // seconds. The perk modifier is read each time, so a change counts from the next second.
        accumulator += lifeRegenRate + PerkManager::GetLifeRegenModifier();
        // Whole lives in one step: a huge rate would never count down one by one.
        if (accumulator >= 1.0f) {
            // An accumulator of 2.25 gives 2 lives and keeps 0.25. They go through _GainLife, so
            // the cap and the notification apply.
            const float whole = std::floor(accumulator);
            accumulator -= whole;
            _GainLife(TruncSaturated(whole));
        }
    }
}

} // namespace vh
