// The tower panel, build bar, ability bar, HUD and perk menu on the play-test level, driven by taps.
#include "core/ResourceManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "powers/AbilityManager.h"
#include "ui/CameraControl.h"
#include "ui/LevelStats.h"
#include "ui/LevelUiFixture.h"
#include "ui/UIAbilityButton.h"
#include "ui/UIBuildButton.h"
#include "ui/UIHUD.h"
#include "ui/UIMessage.h"
#include "ui/UIPerkMenu.h"
#include "ui/UITowerView.h"
#include "waves/SpawnManager.h"

namespace vh::test {
namespace {

// Build-list positions on the play-test level, which offers every buildable tower of the database.
constexpr int kCannon = 2;
constexpr int kBarricade = 10;
// The buttons are named from 1 and these positions count from 0, so the Spire at 12 is pressed as
// "BuildButton13".
constexpr int kSpire = 12;

// Helpers for tests that work the panels as a player does. Towers are chosen by tapping their
// place on the screen, and the tests then read the panels' public widgets.
struct LevelPanelsTest : LevelUiFixture {
    UITowerView& view() { return *UITowerView::instance; }
    // Returns what is selected after the tap, which need not be the tower passed in if something
    // else took the tap. Tests that depend on the selection compare the two.
    UnitTower* Select(UnitTower* t) {
        Tap(ScreenOf(t->transform().position()));
        return UIMainControl::GetSelectedTower();
    }
    // A button without a label reads as empty text, so a comparison fails with a message instead
    // of following a null reference.
    static std::string Label(const UIButton& b) { return b.label ? b.label->text : ""; }
    // Towers standing in the level; a sold one leaves when its tear-down ends.
    int TowerCount() {
        int n = 0;
        // Sample towers, which stand for the entries of the build list, are left out, and so are
        // towers already marked destroyed. Each remaining one adds 1 through its bool.
        for (UnitTower* t : g.world.FindObjectsOfType<UnitTower>())
            n += !t->isSampleTower && !t->destroyed;
        return n;
    }
};

TEST_F(LevelPanelsTest, ABranchingTowerShowsTwoUpgradesEachWithItsOwnPrice) {
    UnitTower* spire = Build(kSpire, kWestPad);
    ASSERT_EQ(Select(spire), spire);
    // The result is a number of branches, not a yes or no: 2 fills both buttons and 0 hides both.
    ASSERT_EQ(spire->ReadyToBeUpgrade(), 2);
    EXPECT_EQ(view().butUpgrade1Canvas->alpha, 1.0f);
    EXPECT_EQ(view().butUpgrade2Canvas->alpha, 1.0f);
    // On a built tower the argument of GetCost picks the upgrade branch. The label prints only the
    // first entry, the main resource.
    EXPECT_EQ(Label(view().butUpgrade1), "Upgrade " + std::to_string(spire->GetCost(0)[0]));
    EXPECT_EQ(Label(view().butUpgrade2), "Upgrade " + std::to_string(spire->GetCost(1)[0]));
    EXPECT_EQ(Label(view().butSell), "Sell " + std::to_string(spire->GetValue()[0]));

    // A tower without upgrades hides both; hovering the hidden button previews nothing.
    UnitTower* wall = Build(kBarricade, kEastPad);
    ASSERT_EQ(Select(wall), wall);
    EXPECT_EQ(wall->ReadyToBeUpgrade(), 0);
    EXPECT_EQ(view().butUpgrade1Canvas->alpha, 0.0f);
    EXPECT_EQ(view().butUpgrade2Canvas->alpha, 0.0f);
    // The handler is called directly although the button has an alpha of 0, so it must notice by
    // itself that there is no upgrade to preview.
    view().OnHoverUpgradeButton1();
    EXPECT_FALSE(view().rscPanelObj->activeSelf());
    // The sale still opens the same panel, which shows that the refusal above came from the
    // missing upgrade and not from the panel.
    view().OnHoverSellButton();
    EXPECT_TRUE(view().rscPanelObj->activeSelf());
}

TEST_F(LevelPanelsTest, BuildButtonsShowTheirPriceDimmedWhileThePlayerCannotPay) {
    UIBuildButton& bar = *UIBuildButton::instance;
    ASSERT_GT(bar.buttonList.size(), static_cast<size_t>(kSpire));
    // A full icon alpha marks a button the player can pay for. The button's place in the list is
    // also the tower's position in the build list.
    auto payable = [&](int id) { return bar.buttonList[static_cast<size_t>(id)].imgIcon->color.a == 1.0f; };
    for (size_t i = 0; i < bar.buttonList.size(); ++i) {
        const std::vector<int> cost = BuildManager::GetSampleTower(static_cast<int>(i))->GetCost(0);
        ASSERT_FALSE(cost.empty());
        EXPECT_EQ(bar.buttonList[i].labelAlt->text, std::to_string(cost[0])) << i;
    }
    const std::vector<int> price = BuildManager::GetSampleTower(kSpire)->GetCost(0);
    ASSERT_TRUE(payable(kSpire));
    const Color shownPayable = bar.buttonList[kSpire].labelAlt->color;

    // Short by one of the main resource: dimmed, and told apart by colour too.
    std::vector<int> spend(price.size(), 0);
    // Leaves exactly one less than the price: with 100 in stock and a price of 60, 41 are spent
    // and 59 remain. The other resources are untouched, so only this one can dim the button.
    spend[0] = ResourceManager::GetResourceList()[0].value - price[0] + 1;
    ResourceManager::SpendResource(spend);
    EXPECT_FALSE(payable(kSpire));
    EXPECT_NE(bar.buttonList[kSpire].labelAlt->color, shownPayable);

    std::vector<int> gain(price.size(), 0);
    // One unit brings the stock back to exactly the price, and that must count as enough.
    gain[0] = 1;
    ResourceManager::GainResource(gain, nullptr, false);
    EXPECT_TRUE(payable(kSpire));
    EXPECT_EQ(bar.buttonList[kSpire].labelAlt->color, shownPayable);
}

TEST_F(LevelPanelsTest, ThePanelKeepsToTheHalfAwayFromTheTower) {
    const float authored = view().towerPanelPosX;
    // With an offset of 0 both sides would be the same place and the two checks below could not
    // differ.
    ASSERT_GT(authored, 0.0f);
    UnitTower* west = Build(kCannon, kWestPad);
    UnitTower* east = Build(kCannon, kEastPad);
    Select(west);
    // The panel gets a frame to move to its side before its position is read.
    Frames(1);
    EXPECT_EQ(view().towerPanelRectT->transform().localPosition().x, authored);
    Select(east);
    Frames(1);
    EXPECT_EQ(view().towerPanelRectT->transform().localPosition().x, -authored);
}

TEST_F(LevelPanelsTest, TheDirectionSliderShowsOnlyForDirectionalTowers) {
    UnitTower* cannon = Build(kCannon, kWestPad);
    Select(cannon);
    EXPECT_FALSE(view().directionControlObj->activeSelf());
    cannon->directionalTargeting = true;
    // The flag changed after the tower was selected, so the panel is shown again to take it up.
    UITowerView::Show(cannon);
    EXPECT_TRUE(view().directionControlObj->activeSelf());
}

TEST_F(LevelPanelsTest, ThePriorityButtonCyclesTheTargetPriority) {
    UnitTower* cannon = Build(kCannon, kWestPad);
    Select(cannon);
    // Only a change is required, and a label that matches the new value. The order of the cycle is
    // left open.
    const auto before = cannon->targetPriority;
    Tap(ElementCentre("PriorityButton"));
    EXPECT_NE(cannon->targetPriority, before);
    EXPECT_EQ(view().lbPriority->text,
              std::string("Target: ") + UITowerView::PriorityName(static_cast<int>(cannon->targetPriority)));
}

TEST_F(LevelPanelsTest, UpgradingWithTooLittleLeavesThePanelOpenWithAMessage) {
    UnitTower* spire = Build(kSpire, kWestPad);
    Select(spire);
    // Takes 100 of the first resource and 10 of the second, after which the upgrade can no longer
    // be paid. The message checked below confirms it.
    ResourceManager::SpendResource({100, 10});
    Tap(ElementCentre("Upgrade1"));
    EXPECT_TRUE(UITowerView::IsOn());
    bool shown = false;
    // Items stay in the list while they are not on screen, so the text counts only on an active
    // one.
    for (const UIMsgItem& m : UIMessage::instance->msgList)
        shown = shown || (m.rootObj->activeSelf() && m.label->text == "Insufficient Resource");
    EXPECT_TRUE(shown);
}

TEST_F(LevelPanelsTest, AQuickReopenKeepsThePanelOnScreen) {
    UnitTower* cannon = Build(kCannon, kWestPad);
    Select(cannon);
    // Hide may still be finishing when Show follows five frames later. The 0.6 s after that would
    // let a leftover closing step act, and it must not carry the reopened panel away.
    UITowerView::Hide();
    Frames(5);
    UITowerView::Show(cannon);
    g.Run(0.6f);
    EXPECT_TRUE(UITowerView::IsOn());
    EXPECT_EQ(view().rectT->anchoredPosition, Vector2(0.0f, 0.0f));
}

// Deriving brings in the helpers but not the other fixture's tests. googletest runs the
// constructor before SetUp, so the scene's name is settled before any set-up step.
struct TouchPanelsTest : LevelPanelsTest {
    TouchPanelsTest() { scene = "Play Test Touch"; }
};

TEST_F(TouchPanelsTest, TheBuildMenuOpensAroundTheSpotAndBuildsOnTheSecondTap) {
    ASSERT_TRUE(UIMainControl::InTouchMode());
    Tap(ScreenOf(kWestPad));
    ASSERT_TRUE(UIBuildButton::IsOn());
    // The buttons stand around the tapped spot, not in the bar's row.
    const Vector3 spot = UIBuildButton::instance->buildInfo->position;
    const Vector2 centre = ScreenOf(spot);
    const size_t n = UIBuildButton::instance->activeButtonList.size();
    ASSERT_GT(n, 2u);
    for (const UIButton& b : UIBuildButton::instance->activeButtonList) {
        const Vector3 p = b.rootT->position();
        // The radius grows with the number of buttons, by 0.35 * 50 = 17.5 pixels for each: ten
        // buttons would stand 175 pixels from the spot.
        EXPECT_NEAR(Vector2::Distance({p.x, p.y}, centre), 0.35f * static_cast<float>(n) * 50.0f, 1.0f)
            << b.rootObj->name;
    }
    // The first tap only arms the button: its position, 1, is remembered and the tooltip opens,
    // but nothing is built.
    Tap(ElementCentre("BuildButton2"));
    EXPECT_EQ(TowerCount(), 0);
    EXPECT_EQ(UIBuildButton::instance->currentButtonID, 1);
    EXPECT_TRUE(UIBuildButton::instance->tooltipObj->activeSelf());
    // Another button re-arms, the same one again builds.
    Tap(ElementCentre("BuildButton13"));
    EXPECT_EQ(UIBuildButton::instance->currentButtonID, 12);
    EXPECT_EQ(TowerCount(), 0);
    Tap(ElementCentre("BuildButton13"));
    EXPECT_EQ(TowerCount(), 1);
    EXPECT_EQ(BuildManager::LastBuiltTower()->unitName, "Spire");
    // -1 means that no button is armed, so after a build the next tap has to start over.
    EXPECT_EQ(UIBuildButton::instance->currentButtonID, -1);
}

TEST_F(TouchPanelsTest, SellAndUpgradeNeedTheirOwnSecondTap) {
    UnitTower* spire = Build(kSpire, kWestPad);
    Select(spire);
    Tap(ElementCentre("SellButton"));
    // The state says what is armed: 1 for the sale, 2 for an upgrade. Moving to another button
    // replaces it, and only a second tap on the same one acts.
    EXPECT_EQ(view().currentState, 1);
    EXPECT_TRUE(view().rscPanelObj->activeSelf()) << "the refund is previewed";
    Tap(ElementCentre("Upgrade1"));
    EXPECT_EQ(view().currentState, 2);
    Tap(ElementCentre("Upgrade2"));
    // Both upgrades share state 2, so the index has to tell them apart: 1 is the second branch.
    EXPECT_EQ(view().currentUpgradeIndex, 1);
    EXPECT_EQ(spire->GetLevel(), 1) << "arming another upgrade does not upgrade";
    Tap(ElementCentre("SellButton"));
    EXPECT_EQ(view().currentState, 1);
    EXPECT_TRUE(UITowerView::IsOn()) << "one tap after arming an upgrade only arms the sale";
    Tap(ElementCentre("SellButton"));
    EXPECT_FALSE(UITowerView::IsOn());
    // The panel closes with the sale, but the tower still needs time to be torn down before the
    // count can reach zero.
    g.Run(2.0f);
    EXPECT_EQ(TowerCount(), 0);
}

TEST_F(LevelPanelsTest, ThePanelShowsWhatTheTowerDidThisLevel) {
    // The corner of the pad beside the road, in the cannon's reach.
    UnitTower* cannon = Build(kCannon, kWestPadCorner);
    SpawnManager::Spawn();
    // The wave needs time to come into the cannon's reach. The tower is selected only afterwards,
    // so the panel opens on figures that are no longer zero.
    g.Run(20.0f);
    ASSERT_EQ(Select(cannon), cannon);
    const LevelStats::TowerLine* line = nullptr;
    // The tower's line is matched by the instance id of its scene object. No line at all means
    // that nothing was recorded for it.
    for (const LevelStats::TowerLine& l : LevelStats::Of(g.world).towers)
        if (l.id == cannon->sceneObject().GetInstanceID())
            line = &l;
    ASSERT_NE(line, nullptr) << "the cannon fired at the wave";
    EXPECT_GT(line->damage, 0.0f);
    // Adding 0.5 before the cast rounds to the nearest whole number: 12.4 reads 12 and 12.5 reads
    // 13. The spaces between the two figures are part of the text searched for.
    const std::string expected = "Kills: " + std::to_string(line->kills) +
                                 "    Damage: " + std::to_string(static_cast<int>(line->damage + 0.5f));
    EXPECT_NE(view().lbTowerDesp1->text.find(expected), std::string::npos) << view().lbTowerDesp1->text;
}

TEST_F(LevelPanelsTest, FastForwardActsOnlyWhilePlaying) {
    GameControl::PauseGame();
    // Called directly while the game is paused. It must neither set the flag nor touch the time
    // scale, since any scale above 0 would set the paused game moving.
    UIHUD::instance->OnFFButton();
    EXPECT_FALSE(GameControl::IsFastForwardOn());
    EXPECT_EQ(g.world.time.timeScale, 0.0f);
    GameControl::ResumeGame();
    Tap(ElementCentre("FFButton"));
    EXPECT_TRUE(GameControl::IsFastForwardOn());
}

TEST_F(LevelPanelsTest, TheHudShowsLifeWithItsCapAndTheWaveOfTheTotal) {
    EXPECT_EQ(UIHUD::instance->txtLife->text, "10/10");
    EXPECT_EQ(UIHUD::instance->txtWave->text, "Wave: 0/5");
    // The counter stands at 0 until a wave is sent, so the first press makes it 1 of 5.
    Tap(ElementCentre("SpawnButton"));
    EXPECT_EQ(UIHUD::instance->txtWave->text, "Wave: 1/5");
    EXPECT_EQ(UIHUD::instance->rscItemList.size(), ResourceManager::GetResourceList().size());
    EXPECT_EQ(UIHUD::instance->rscItemList[0].label->text, std::to_string(ResourceManager::GetResourceList()[0].value));
}

TEST_F(LevelPanelsTest, ARefusedAbilityPressGivesTheCameraItsPanBack) {
    // Without energy the press is refused. Aiming switches touch panning off, as the next test
    // shows, so a refusal must not leave it off or the player could no longer drag the view.
    AbilityManager::instance->energy = 0.0f;
    Tap(ElementCentre("AbilityButton"));
    EXPECT_TRUE(CameraControl::IsTouchPanEnabled());
    EXPECT_FALSE(AbilityManager::IsSelectingTarget());
}

TEST_F(LevelPanelsTest, AnAbilityWaitsForItsTargetWithACancelButton) {
    Tap(ElementCentre("AbilityButton"));
    ASSERT_TRUE(AbilityManager::IsSelectingTarget());
    EXPECT_FALSE(CameraControl::IsTouchPanEnabled());
    // The cancel button is judged by its canvas group's alpha, where 1 is fully visible.
    EXPECT_EQ(UIAbilityButton::instance->butCancelCanvasG->alpha, 1.0f);
    Tap(ElementCentre("AbilityBar/CancelButton"));
    EXPECT_FALSE(AbilityManager::IsSelectingTarget());
    EXPECT_TRUE(CameraControl::IsTouchPanEnabled());
}

// A mouse click whose press and release reach one frame (a touchpad tap, a quick click): the button takes it
// while the frame's input is handled, and the aim must not take the same press as a click over the UI.
TEST_F(LevelPanelsTest, AQuickClickOnAnAbilityWaitsForItsAim) {
    // Noted before the click, so the last check can show that a cancelled aim costs nothing.
    const float energy = AbilityManager::GetEnergy();
    Click(ElementCentre("AbilityButton"));
    ASSERT_TRUE(AbilityManager::IsSelectingTarget());
    // Thirty frames without new input: had the click also been taken as the aim, the selection
    // would be over by now.
    Frames(30);
    EXPECT_TRUE(AbilityManager::IsSelectingTarget());
    EXPECT_EQ(UIAbilityButton::instance->butCancelCanvasG->alpha, 1.0f);
    Click(ElementCentre("AbilityBar/CancelButton"));
    EXPECT_FALSE(AbilityManager::IsSelectingTarget());
    EXPECT_EQ(AbilityManager::GetEnergy(), energy);
}

TEST_F(LevelPanelsTest, APerkThatIsNeitherBoughtNorAvailableSaysWhyAndCannotBeBought) {
    Tap(ElementCentre("PerkButton"));
    // The menu gets twenty frames to open before it is queried.
    Frames(20);
    ASSERT_TRUE(UIPerkMenu::IsOn());
    UIPerkMenu& menu = *UIPerkMenu::instance;
    ASSERT_GE(menu.perkItemList.size(), 3u);
    EXPECT_EQ(menu.perkItemList[2].rootObj->name, "PerkButton3");
    // Index 2 is the third item, whose object is named "PerkButton3" because the names count from
    // 1. The handler is called directly with that object.
    menu.OnPerkItem(menu.perkItemList[2].rootObj.Get(), 0);
    // The reason takes the place of the price: the requirement text is filled and the resource
    // display stays hidden, while the purchase button ignores presses.
    EXPECT_FALSE(menu.lbPerkReq->text.empty());
    EXPECT_FALSE(menu.butPurchase.button->interactable);
    EXPECT_FALSE(menu.rscRootObj->activeSelf());
    EXPECT_TRUE(menu.perkItemList[2].unavailableHighlight->activeSelf());
}

} // namespace
} // namespace vh::test
