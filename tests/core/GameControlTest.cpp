// Game control: waking order, life and its cap and regeneration, game over, pause, scene links, selection.
#include "core/GameControl.h"

#include "core/LevelManager.h"
#include "core/ObjectPoolManager.h"
#include "core/RunState.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "support/GameWorld.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::GameWorld;
using test::Recorded;

// A controller authored by `author` before it wakes, in a level of its own.
GameControl* Controller(GameWorld& g, const std::function<void(GameControl&)>& author) {
    g.world.CreateScene("Level");
    // The object stays dormant until `author` has set its fields, because waking starts the
    // controller with the values it then has.
    SceneObject* o = g.world.CreateObject("gc", nullptr, Creation::Dormant);
    auto* gc = o->AddComponent<GameControl>();
    author(*gc);
    g.world.Wake(*o);
    return gc;
}

// The probes are created by type and take no arguments, so they reach the test's list through this
// pointer. It must be set before the level wakes and is cleared before the list goes out of scope.
std::vector<std::string>* g_order = nullptr;

// The order is a template parameter, so each value makes a component type of its own. Two probes
// with the same order share a type and are told apart by their label.
template <LevelManager::InitOrder Order> class OrderProbe : public LevelManager {
public:
    const char* label = "";
    InitOrder GetInitOrder() const override { return Order; }
    // The suffix records whether the databases were already loaded when this manager came up.
    void Init() override { g_order->push_back(std::string(label) + (RunState::Current()->dbInit ? "+db" : "")); }
};

TEST(GameControlTest, WakingBringsManagersUpInTheirFixedOrderWithDatabasesBeforeResources) {
    GameWorld g;
    std::vector<std::string> order;
    g_order = &order;
    g.world.CreateScene("Level");
    SceneObject* root = g.world.CreateObject("level", nullptr, Creation::Dormant);
    // Authored in scrambled order; the controller comes first in the file but wakes the others.
    root->AddComponent<GameControl>()->timeStep = 0.02f;
    root->AddComponent<OrderProbe<LevelManager::InitOrder::Indicator>>()->label = "indicator";
    root->AddComponent<OrderProbe<LevelManager::InitOrder::Resource>>()->label = "resource";
    root->AddComponent<OrderProbe<LevelManager::InitOrder::Path>>()->label = "path1";
    root->AddComponent<OrderProbe<LevelManager::InitOrder::NodeGenerator>>()->label = "nodes";
    root->AddComponent<OrderProbe<LevelManager::InitOrder::Path>>()->label = "path2";
    root->AddComponent<OrderProbe<LevelManager::InitOrder::Build>>()->label = "build";
    // A speed other than 1 is set first, so that the reset to normal speed on waking can be seen.
    g.world.time.timeScale = 0.5f;
    g.world.Wake(*root);
    // Node generation and paths come up before the databases, resources and the rest after them.
    // The two path managers have equal order and keep the order in which they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"nodes", "path1", "path2", "resource+db", "build+db", "indicator+db"}));
    EXPECT_FLOAT_EQ(g.world.time.fixedDeltaTime, 0.02f);
    EXPECT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_NE(ObjectPoolManager::instance, nullptr) << "the pool comes up first";
    g_order = nullptr;
}

TEST(GameControlTest, LifeStartsAtCapAndGainsBeyondCapReportTheRequestedValue) {
    GameWorld g;
    g.Load("Spine Test");
    Recorded<int> life(Kelvo::onLifeE);
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(GameControl::GetPlayerLifeCap(), 8);
    EXPECT_EQ(GameControl::GetPlayerLife(), 5);
    // 5 + 10 would be 15, so life stops at the cap of 8, yet the event carries the requested 10
    // and not the 3 that were gained.
    GameControl::GainLife(10);
    EXPECT_EQ(GameControl::GetPlayerLife(), 8);
    EXPECT_EQ(life.values, (std::vector<int>{10}));
    GameControl::instance->capLife = false;
    // With the cap switched off the getter answers -1 whatever the authored cap is, so callers
    // must not use it as a limit. The next gain takes life from 8 to 108.
    EXPECT_EQ(GameControl::GetPlayerLifeCap(), -1);
    GameControl::GainLife(100);
    EXPECT_EQ(GameControl::GetPlayerLife(), 108) << "no cap, no limit";
}

TEST(GameControlTest, AuthoredLifeAboveCapIsLoweredOnTheFirstFrame) {
    GameWorld g;
    Controller(g, [](GameControl& gc) {
        gc.capLife = true;
        gc.playerLifeCap = 12;
        gc.playerLife = 20;
    });
    // Waking leaves the authored 20 alone; the cap of 12 is applied by the first frame step.
    EXPECT_EQ(GameControl::GetPlayerLife(), 20);
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(GameControl::GetPlayerLife(), 12);
}

TEST(GameControlTest, LifeRegenerationAccruesInGameTimeOnly) {
    GameWorld g;
    Controller(g, [](GameControl& gc) {
        gc.enableLifeGen = true;
        gc.lifeRegenRate = 0.1f;
        gc.playerLife = 3;
    });
    // 9.9 s at 0.1 per second accrue 0.99 of a life, which is not yet paid out. The next 0.2 s
    // bring the total to 1.01 and add one whole life.
    g.Run(9.9f);
    EXPECT_EQ(GameControl::GetPlayerLife(), 3);
    g.Run(0.2f);
    EXPECT_EQ(GameControl::GetPlayerLife(), 4) << "1 life after 10 s at 0.1 per second";
    GameControl::PauseGame();
    // At this rate 30 s of running time would be worth three lives, so an unchanged count shows
    // that the pause stops the accrual.
    g.Run(30.0f);
    EXPECT_EQ(GameControl::GetPlayerLife(), 4) << "nothing accrues while paused";
}

TEST(GameControlTest, CreepCostingMoreThanLifeEndsTheGameOnce) {
    GameWorld g;
    g.Load("Spine Test");
    g.world.StepFrame(1.0 / 60.0);
    Recorded<int> life(Kelvo::onLifeE);
    Recorded<bool> over(Kelvo::onGameOverE);
    SceneObject* c = g.world.CreateObject("creep", nullptr, Creation::Dormant);
    auto* creep = c->AddComponent<UnitCreep>();
    // The level starts with 5 lives, so a cost of 7 goes past zero. Life is held at 0 while the
    // event reports the full -7.
    creep->lifeCost = 7;
    g.world.Wake(*c);
    GameControl::OnCreepReachDestination(creep);
    EXPECT_EQ(GameControl::GetPlayerLife(), 0);
    EXPECT_EQ(life.values, (std::vector<int>{-7}));
    EXPECT_TRUE(GameControl::IsGameOver());
    EXPECT_FALSE(GameControl::HasPlayerWon());
    // The game is already over here. The arrival is still reported, but neither it nor the later
    // GameOver(true) raises a second end event or turns the loss into a win.
    GameControl::OnCreepReachDestination(creep);
    GameControl::GameOver(true);
    EXPECT_EQ(life.values, (std::vector<int>{-7, -7})) << "a later creep still raises its cost";
    EXPECT_EQ(over.values, (std::vector<bool>{false})) << "a second game over changes nothing";
    EXPECT_FALSE(GameControl::HasPlayerWon());
}

TEST(GameControlTest, PauseTurnsFastForwardOffAndResumeRunsAtNormalSpeed) {
    GameWorld g;
    g.Load("Spine Test");
    Recorded<bool> ff(Kelvo::onFastForwardE);
    GameControl::FastForwardOn();
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 2.5f);
    GameControl::PauseGame();
    EXPECT_TRUE(GameControl::IsGamePaused());
    EXPECT_FALSE(GameControl::IsFastForwardOn());
    EXPECT_EQ(g.world.time.timeScale, 0.0f);
    GameControl::ResumeGame();
    EXPECT_TRUE(GameControl::IsGamePlaying());
    EXPECT_EQ(g.world.time.timeScale, 1.0f);
    // Just two events: fast forward going on, and the pause turning it off. Resuming does not
    // bring the earlier speed back and raises nothing.
    EXPECT_EQ(ff.values, (std::vector<bool>{true, false}));
}

TEST(GameControlTest, GameOverDropsToNormalSpeedAndTheSpeedControlsStayThere) {
    GameWorld g;
    g.Load("Spine Test");
    g.world.StepFrame(1.0 / 60.0);
    Recorded<bool> ff(Kelvo::onFastForwardE);
    // Any speed set here above normal counts as fast forward, which is why the first recorded
    // event is true.
    GameControl::SetSpeed(10.0f);
    ASSERT_FLOAT_EQ(g.world.time.timeScale, 10.0f);
    GameControl::GameOver(false);
    EXPECT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FALSE(GameControl::IsFastForwardOn());
    EXPECT_EQ(GameControl::GetSpeed(), 1.0f);
    EXPECT_EQ(ff.values, (std::vector<bool>{true, false})) << "the speed button hears the reset";
    // The key, the button and the runner all reach these on the end panel.
    GameControl::CycleSpeed();
    GameControl::FastForwardOn();
    GameControl::SetSpeed(5.0f);
    EXPECT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FALSE(GameControl::IsFastForwardOn());
}

TEST(GameControlTest, SceneLinksAndRestart) {
    GameWorld g;
    g.Load("Spine Test");
    g.world.StepFrame(1.0 / 60.0);
    {
        LogCapture log;
        GameControl::instance->mainMenu = "";
        GameControl::LoadMainMenu();
        EXPECT_TRUE(log.Contains("Trying to load unspecificed scene"));
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].level, LogLevel::Warning);
        EXPECT_EQ(log.records[0].contextName, "GameControl");
    }
    // A restart stores the starting values for the restarted level before reloading.
    g.run().lastLevelValueList = {1, 2};
    GameControl::RestartScene();
    EXPECT_EQ(g.run().lastLevelValueList, (std::vector<int>{150, 10}));
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(g.world.activeScene()->name, "Spine Test");
    GameControl::LoadNextScene();
    EXPECT_EQ(g.run().lastLevelValueList, (std::vector<int>{150, 10}));
    // The restart brought up a new controller with the reloaded scene, so `instance` is read again
    // here and not kept from before.
    GameControl::instance->nextScene = "Empty";
    GameControl::LoadNextScene();
    // The test steps a frame before it looks at the active scene, as it does after the restart.
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(g.world.activeScene()->name, "Empty");
    EXPECT_EQ(GameControl::instance, nullptr) << "the old controller went with its scene";
}

TEST(GameControlTest, SelectFindsOnlyTowersUnderThePointer) {
    GameWorld g;
    g.world.CreateScene("Level");
    // On an 800 by 600 screen the point (400, 300) is the centre, so its ray runs from the camera
    // at z = -10 through the tower at the origin.
    g.world.input.screenWidth = 800;
    g.world.input.screenHeight = 600;
    SceneObject* cam = g.world.CreateObject("camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -10});
    g.world.CreateObject("gc")->AddComponent<GameControl>();
    SceneObject* t = g.world.CreateObject("tower", nullptr, Creation::Dormant);
    t->layer = Kelvo::GetLayerTower();
    auto* tower = t->AddComponent<UnitTower>();
    t->AddComponent<BoxCollider>();
    g.world.Wake(*t);
    SceneObject* wall = g.world.CreateObject("wall");
    wall->transform().SetPosition({3, 0, 0});
    wall->AddComponent<BoxCollider>();
    EXPECT_EQ(GameControl::Select({400, 300, 0}), tower);
    EXPECT_EQ(GameControl::Select({10, 10, 0}), nullptr);
    // The wall's own position is projected to the screen, so the pointer is aimed straight at it.
    // The empty result then comes from its layer and not from a miss.
    Vector3 wallOnScreen = Camera::main(g.world)->WorldToScreenPoint({3, 0, 0});
    EXPECT_EQ(GameControl::Select(wallOnScreen), nullptr) << "only the tower layer is searched";
}

} // namespace
} // namespace vh
