// The outpost level played in first person: through the runner (enter on the tower, aim at a walking creep,
// fire until it dies, leave) and with the level's own panel (ammunition, reticle, reload text, the wheel and
// the touch rule).
#include "core/ScenarioRunner.h"
#include "fps/FPSControl.h"
#include "fps/FPSWeapon.h"
#include "platform/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "powers/PerkManager.h"
#include "shots/ShootObject.h"
#include "support/GameWorld.h"
#include "support/ScenarioSupport.h"
#include "ui/UIFPS.h"
#include "ui/UIHUD.h"
#include "ui/UIMainControl.h"
#include "ui/UIPerkMenu.h"
#include "ui/UITowerView.h"
#include "units/UnitTower.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace vh {
namespace {

// Plays a whole level in first person at two depths. The scenario tests run a scripted session for
// a fixed time and judge it afterwards from the JSON lines it logged, events by their order and
// queries by their answers. The fixture tests load the same level with its panels, queue keys,
// mouse, wheel or touches, step the world, and compare the rig's state with what the panels show.
// Queued input needs a stepped frame before its effect can be read, and the rig takes no aim or
// fire until the camera's flight of about a second is over.
TEST(OutpostScenarioTest, EnterAimFireUntilTheCreepDiesAndLeave) {
    ScenarioOptions o = test::ShippedScenario("Outpost Test", 0, "fps_outpost.json");
    o.until = ScenarioOptions::Until::Time;
    o.time = 14.0f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    EXPECT_EQ(summary.Value()["creepsDestroyed"], 1);

    // Where each milestone first appears in the log.
    std::vector<Json> lines = test::LogLines(log.str());
    // Gives the index of the first line with this event, or -1 if there is none. Null args match
    // whatever arguments the event carries; otherwise they must be equal, which is how entering
    // and leaving are told apart.
    auto first = [&](const std::string& event, const Json& args) -> long {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].value("event", "") == event && (args.is_null() || lines[i]["args"] == args))
                return static_cast<long>(i);
        return -1;
    };
    const long enter = first("OnFPSMode", Json::array({true}));
    const long shot = first("OnFPSShoot", Json());
    const long reload = first("OnFPSReload", Json::array({true}));
    const long reloaded = first("OnFPSReload", Json::array({false}));
    const long hurt = first("OnUnitDamaged", Json());
    const long killed = first("OnUnitCreepDestroyed", Json());
    const long leave = first("OnFPSMode", Json::array({false}));
    // Must come before the order checks: a milestone that never happened is -1 and would pass as
    // earlier than the others.
    for (long at : {enter, shot, reload, reloaded, hurt, killed, leave})
        ASSERT_GE(at, 0) << log.str();
    EXPECT_LT(enter, shot);
    EXPECT_LT(shot, hurt);
    EXPECT_LT(reload, reloaded);
    EXPECT_LT(reloaded, killed) << "the creep outlasts the first clip";
    EXPECT_LT(killed, leave);
    EXPECT_EQ(lines[static_cast<size_t>(killed)]["args"][0]["name"], "Walker");
    EXPECT_EQ(lines[static_cast<size_t>(hurt)]["args"][0]["name"], "Walker") << "the shots land on the creep";

    int shots = 0, reloadsStarted = 0, reloadsDone = 0;
    for (const Json& j : lines) {
        const std::string e = j.value("event", "");
        shots += e == "OnFPSShoot";
        if (e == "OnFPSReload")
            (j["args"][0].get<bool>() ? reloadsStarted : reloadsDone) += 1;
        // Query lines are logged among the events. An aim request in the first second falls inside
        // the flight in, so it has to be refused.
        if (j.value("query", "") == "FPSControl.AimAt" && j["time"].get<float>() < 1.0f) {
            EXPECT_EQ(j["result"], false) << "no aiming while the camera flies in";
        }
    }
    EXPECT_GT(shots, 20) << "more than one clip";
    // Equal counts mean that no reload was cut short or still running when the session ended.
    EXPECT_EQ(reloadsStarted, reloadsDone);
}

TEST(OutpostScenarioTest, APerkHandsOutTheLauncherAndBothSeekerRocketsStrikeOnOnePull) {
    ScenarioOptions o = test::ShippedScenario("Outpost Test", 0, "fps_perks.json");
    o.until = ScenarioOptions::Until::Time;
    o.time = 7.0f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    // Keyed by query name, so a query asked more than once keeps its last answer. One that was
    // never asked reads as null and fails the comparisons below.
    std::map<std::string, Json> answers;
    int shots = 0, walkerHits = 0;
    for (const Json& j : test::LogLines(log.str())) {
        if (j.contains("query"))
            answers[j["query"].get<std::string>()] = j["result"];
        shots += j.value("event", "") == "OnFPSShoot";
        // Counts damage to the walker alone, so hits on other units cannot make up the two that
        // are expected.
        walkerHits += j.value("event", "") == "OnUnitDamaged" && j["args"][0]["name"] == "Walker";
    }
    EXPECT_EQ(answers["FPSControl.AimAt"], true);
    EXPECT_GE(walkerHits, 2) << "both seeker rockets find the walker under the reticle";
    EXPECT_EQ(answers["PerkManager.PurchasePerk"], "") << "bought";
    EXPECT_EQ(answers["FPSControl.GetCurrentWeapon"], "Launcher") << "the granted weapon joins the end of the list";
    EXPECT_EQ(shots, 1);
    // A total of 3 with 2 left means the pull cost a single round although two rockets flew.
    EXPECT_EQ(answers["FPSControl.GetCurrentAmmoCount"], 2) << "two muzzles, one round";
    EXPECT_EQ(answers["FPSControl.GetTotalAmmoCount"], 3);
}

// The level with its panels, on the first-person view.
struct OutpostFixture : ::testing::Test {
    test::GameWorld g;
    FPSControl* fps = nullptr;
    UnitTower* sentry = nullptr;

    void SetUp() override {
        g.Load("Outpost Test");
        // Lets a few frames pass so that the level's objects are up before the rig and the tower
        // are looked for.
        g.Run(0.1f);
        fps = FPSControl::instance;
        ASSERT_NE(fps, nullptr);
        for (UnitTower* t : g.world.FindObjectsOfType<UnitTower>())
            if (t->sceneObject().name == "Sentry")
                sentry = t;
        // The tower is found by its object name, so a renamed tower in the level stops the tests
        // here and not at a null pointer later.
        ASSERT_NE(sentry, nullptr);
    }
    // Returns a marker text when the panel or its label is absent, so a test fails on a readable
    // comparison instead of a null access.
    std::string Ammo() const {
        Text* t = UIFPS::instance ? UIFPS::instance->fpsItem.label.Get() : nullptr;
        return t ? t->text : "<no label>";
    }
    void Enter() {
        FPSControl::Show(sentry);
        // Longer than the flight of about one second, so input is on when the helper returns.
        g.Run(1.2f);
        ASSERT_TRUE(FPSControl::EnableInput());
    }
};

TEST_F(OutpostFixture, TheTowerPanelOffersTheModeAndTheViewBecomesTheTowers) {
    // Remembered before entering, since the main camera changes on arrival and the same one must
    // be back after leaving.
    Camera* level = Camera::main(g.world);
    UITowerView::Show(sentry);
    g.Run(0.1f);
    ASSERT_TRUE(UITowerView::instance->butFPSObj);
    EXPECT_TRUE(UITowerView::instance->butFPSObj->activeSelf()) << "the first-person button is offered";
    // Goes through the panel's own button handler rather than FPSControl::Show, so the link from
    // the panel to the mode is covered too.
    UITowerView::instance->OnFPSButton();
    g.Run(1.2f);
    EXPECT_TRUE(FPSControl::IsInFPSMode());
    EXPECT_EQ(Camera::main(g.world), fps->camFPS.Get()) << "the level camera hands over";
    EXPECT_LT(Vector3::Distance(Camera::main(g.world)->transform().position(),
                                sentry->transform().position() + Vector3(0, 5, 0)),
              0.01f);
    EXPECT_TRUE(UIFPS::IsOn());
    EXPECT_FALSE(UIMainControl::IsInputEnabled()) << "scene taps are off in first person";
    EXPECT_TRUE(g.world.input.cursorLocked);
    EXPECT_EQ(Ammo(), "20/20");

    FPSControl::Hide();
    g.Run(1.2f);
    EXPECT_EQ(Camera::main(g.world), level);
    EXPECT_FALSE(UIFPS::IsOn());
    EXPECT_TRUE(UIMainControl::IsInputEnabled());
    EXPECT_FALSE(g.world.input.cursorLocked);
}

TEST_F(OutpostFixture, ThePanelCountsRoundsWidensTheReticleAndSpellsTheReload) {
    Enter();
    RectTransform* spread = UIFPS::instance->recticleSpreadRectT.Get();
    ASSERT_NE(spread, nullptr);
    // The reticle's size before a shot is the baseline for both the widening and the closing.
    const Vector2 rest = spread->sizeDelta;
    g.world.input.QueueKey(KeyCode::Space, true);
    // The key is held for about three frames, and the count of 19 shows that this press gave just
    // one shot.
    g.Run(0.05f);
    g.world.input.QueueKey(KeyCode::Space, false);
    g.Run(0.02f);
    EXPECT_EQ(Ammo(), "19/20") << "one pull of the space bar";
    EXPECT_GT(spread->sizeDelta.x, rest.x + 10.0f) << "recoil widens the reticle";
    // Gives the recoil time to fade, so the reticle is at rest and the weapon ready before the
    // reload begins.
    g.Run(3.0f);
    EXPECT_LT(spread->sizeDelta.x, rest.x + 1.0f) << "and it closes again";

    g.world.input.QueueKey(KeyCode::R, true);
    g.Run(0.02f);
    g.world.input.QueueKey(KeyCode::R, false);
    Text* reloading = UIFPS::instance->lbReloading.Get();
    ASSERT_NE(reloading, nullptr);
    EXPECT_EQ(reloading->text, "Reloading");
    EXPECT_FALSE(UIFPS::instance->recticleObj->activeSelf()) << "no reticle while reloading";
    // The label gains a dot on each side as time passes: none at the start, one after about 0.32 s
    // and two after about 0.57 s. Changing these waits may move a check past a text change.
    g.Run(0.3f);
    EXPECT_EQ(reloading->text, ".Reloading.");
    g.Run(0.25f);
    EXPECT_EQ(reloading->text, "..Reloading..");
    // About two seconds after the key press the reload is over, so the text is empty, the reticle
    // is back and the clip is full.
    g.Run(1.5f);
    EXPECT_EQ(reloading->text, "");
    EXPECT_TRUE(UIFPS::instance->recticleObj->activeSelf());
    EXPECT_EQ(Ammo(), "20/20");
}

TEST_F(OutpostFixture, TheWheelSwitchesOncePerBurstAndKeysSwitchAndLeave) {
    Enter();
    const std::string start = FPSControl::GetCurrentWeapon()->weaponName;
    // The wheel turned in two frames running: one switch.
    g.world.input.QueueScroll(-1.0f);
    g.world.StepFrame(1.0 / 60.0);
    g.world.input.QueueScroll(-1.0f);
    g.world.StepFrame(1.0 / 60.0);
    // The second turn came one frame after the first and was swallowed; had both counted, the
    // index would have moved on past 1.
    EXPECT_EQ(fps->currentWeaponID, 1);
    // A pause that ends the burst, so the next turn of the wheel counts as a new one.
    g.Run(0.2f);
    g.world.input.QueueScroll(1.0f);
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(fps->currentWeaponID, 0) << "up goes back";
    g.world.input.QueueKey(KeyCode::Q, true);
    g.world.StepFrame(1.0 / 60.0);
    g.world.input.QueueKey(KeyCode::Q, false);
    // The rig is on index 0 here, so stepping back has to wrap round to the end of the list.
    EXPECT_EQ(fps->currentWeaponID, static_cast<int>(fps->weaponList.size()) - 1) << "Q wraps to the last weapon";
    EXPECT_NE(FPSControl::GetCurrentWeapon()->weaponName, start);
    g.world.input.QueueKey(KeyCode::Escape, true);
    g.world.StepFrame(1.0 / 60.0);
    g.world.input.QueueKey(KeyCode::Escape, false);
    EXPECT_FALSE(FPSControl::IsInFPSMode()) << "escape leaves the mode";
}

TEST_F(OutpostFixture, AltGivesTheCursorBackSoAClickOnTheLeaveButtonLeavesWithoutFiring) {
    Enter();
    RectTransform* leave = GetRectTransform(*UIFPS::instance->buttonExitObj.Get());
    ASSERT_NE(leave, nullptr);
    UiRect r = leave->GetWorldRect();
    // The middle of the button's world rectangle, so the click lands inside it whatever the
    // layout's size.
    const Vector2 onLeave{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    // Press and release are put on separate frames, so the interface sees the button go down and
    // then up.
    auto click = [&](Vector2 at) {
        g.world.input.QueueMouseMove(at);
        g.world.input.QueueMouseButton(0, true);
        g.world.StepFrame(1.0 / 60.0);
        g.world.input.QueueMouseButton(0, false);
        g.world.StepFrame(1.0 / 60.0);
    };
    EXPECT_TRUE(g.world.input.cursorLocked) << "the mouse aims";

    g.world.input.QueueKey(KeyCode::LeftAlt, true);
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_FALSE(g.world.input.cursorLocked) << "Alt gives the cursor back";
    const Quaternion aim = fps->cameraPivot->rotation();
    // Moves the cursor to a position on the screen; the view must not take that travel as aiming
    // while Alt is held.
    g.world.input.QueueMouseMove(onLeave);
    g.world.StepFrame(1.0 / 60.0);
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_LT(Quaternion::Angle(aim, fps->cameraPivot->rotation()), 0.01f) << "the view holds while the cursor is out";
    g.world.input.QueueKey(KeyCode::LeftAlt, false);
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_TRUE(g.world.input.cursorLocked) << "let go, the mouse aims again";

    // Alt stays down through the click, as the cursor is locked again as soon as it is let go.
    g.world.input.QueueKey(KeyCode::LeftAlt, true);
    g.world.StepFrame(1.0 / 60.0);
    click(onLeave);
    EXPECT_FALSE(FPSControl::IsInFPSMode()) << "the click went to the button";
    // The mouse button also fires in first person, so a full clip shows that the press over the
    // button was not passed on to the weapon.
    EXPECT_EQ(Ammo(), "20/20") << "and not to the trigger";
    g.world.input.QueueKey(KeyCode::LeftAlt, false);
    // Alt is released and the flight out finishes, yet the cursor must stay free, because
    // relocking belongs to the mode that has been left.
    g.Run(1.2f);
    EXPECT_FALSE(g.world.input.cursorLocked);
}

TEST_F(OutpostFixture, TheTopBarsPerkMenuSellsTheRocketPodAndTheLauncherJoinsTheWeapons) {
    ASSERT_NE(UIHUD::instance, nullptr);
    ASSERT_TRUE(UIHUD::instance->butPerkMenuObj);
    EXPECT_TRUE(UIHUD::instance->butPerkMenuObj->activeSelf()) << "the level has perks, so the button shows";
    UIHUD::instance->OnPerkButton();
    g.Run(0.3f);
    ASSERT_TRUE(UIPerkMenu::IsOn());
    UIPerkMenu* menu = UIPerkMenu::instance;
    // Taken before the purchase, so the check holds however many weapons the level starts with.
    const size_t before = fps->weaponList.size();
    SceneObject* pod = nullptr;
    for (UIPerkItem& item : menu->perkItemList)
        if (item.perkID == 3)
            pod = item.rootObj.Get();
    ASSERT_NE(pod, nullptr) << "the rocket pod is on the menu";
    // The item has to be selected first, since the purchase button takes no argument and buys what
    // is selected.
    menu->OnPerkItem(pod, 0);
    menu->OnPurchaseButton();
    EXPECT_TRUE(PerkManager::IsPerkPurchased(3));
    ASSERT_EQ(fps->weaponList.size(), before + 1);
    EXPECT_EQ(fps->weaponList.back()->weaponName, "Launcher");
    EXPECT_EQ(fps->weaponList.back()->GetShootObject()->type, _ShootObjectType::Missile);
}

TEST_F(OutpostFixture, InTouchModeOnlyTheFireButtonFires) {
    // Set before entering, so the weapon buttons are expected from the moment the mode begins.
    UIFPS::instance->touchMode = true;
    Enter();
    EXPECT_TRUE(UIFPS::instance->buttonGroupObj->activeSelf()) << "weapon buttons for fingers";
    g.world.input.QueueKey(KeyCode::Space, true);
    g.Run(0.3f);
    g.world.input.QueueKey(KeyCode::Space, false);
    EXPECT_EQ(Ammo(), "20/20") << "the space bar does not fire in touch mode";
    UIFPS::instance->OnFireButtonDown();
    g.Run(0.5f);
    UIFPS::instance->OnFireButtonUp();
    const int left = FPSControl::GetCurrentAmmoCount();
    // At most 17 of 20 rounds left means that at least three shots came from a single press held
    // for half a second.
    EXPECT_LE(left, 17) << "held, the button keeps firing";
    // Waits as long as the button was held, time enough for further shots if the release had been
    // missed.
    g.Run(0.5f);
    EXPECT_EQ(FPSControl::GetCurrentAmmoCount(), left) << "let go, it stops";
}

TEST_F(OutpostFixture, AFingerAimsAndBringsUpTheTouchButtonsAndTheMousePutsThemAway) {
    Enter();
    SceneObject* buttons = UIFPS::instance->buttonGroupObj.Get();
    ASSERT_NE(buttons, nullptr);
    EXPECT_FALSE(buttons->activeSelf()) << "entered with the mouse";
    const float yaw = fps->cameraPivot->eulerAngles().y;
    g.world.input.QueueTouch(0, TouchPhase::Began, {300, 300});
    // The touch begins in one frame and moves in the next, so the drag has a starting point to be
    // measured from.
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_TRUE(buttons->activeSelf());
    g.world.input.QueueTouch(0, TouchPhase::Moved, {400, 300});
    g.world.StepFrame(1.0 / 60.0);
    // Measured on the circle from the yaw before the touch; a positive difference is a turn to the
    // right, even across 360.
    EXPECT_GT(Mathf::DeltaAngle(yaw, fps->cameraPivot->eulerAngles().y), 5.0f) << "dragging right turns right";
    g.world.input.QueueTouch(0, TouchPhase::Ended, {400, 300});
    g.Run(0.2f);
    EXPECT_EQ(Ammo(), "20/20") << "a finger on the view aims; only the fire button fires";
    EXPECT_TRUE(buttons->activeSelf());
    // A few pixels of mouse motion are enough to go back to mouse control and hide the touch
    // buttons.
    g.world.input.QueueMouseMotion({4, 0});
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_FALSE(buttons->activeSelf()) << "back on the mouse";
}

} // namespace
} // namespace vh
