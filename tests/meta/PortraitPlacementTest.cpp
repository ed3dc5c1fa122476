// The menus on a screen held upright: elements move to their upright places and grids change their cells and
// columns when the screen turns, come back when it turns again, rows copied while upright keep both places,
// and the buttons answer where they are drawn. The shop rows wear their family's icon.
#include "meta/MetaFixture.h"
#include "meta/UpgradeShopControl.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"

namespace vh {
namespace {

class PortraitPlacementTest : public test::MetaFixture {
protected:
    void Turn(int width, int height) {
        game.world.input.screenWidth = width;
        game.world.input.screenHeight = height;
        game.world.RunFrames(1);
        UICanvasSystem::UpdateLayout(game.world);
    }
    GridLayoutGroup* Grid(const std::string& name) { return Find(name)->GetComponent<GridLayoutGroup>(); }
    UiRect RectOf(const std::string& name) { return GetRectTransform(*Find(name))->GetWorldRect(); }
    std::string IconOf(const std::string& row) {
        return FindDeep(*Find(row), "RowIcon")->GetComponent<Image>()->sprite;
    }
};

TEST_F(PortraitPlacementTest, TheShopTurnsWithTheScreenAndBack) {
    Turn(1280, 720);
    game.Load("Shop");
    game.world.RunFrames(1);
    ASSERT_NE(game.world.FindObjectOfType<UpgradeShopControl>(), nullptr);
    Turn(1280, 720);
    EXPECT_EQ(Grid("FamilyTabs")->constraintCount, 8);
    EXPECT_EQ(Grid("UpgradeRows")->cellSize, Vector2(1000, 64));
    EXPECT_EQ(IconOf("RowGunJetRange"), "Towers/GunJet");

    Turn(720, 1280);
    EXPECT_EQ(Grid("FamilyTabs")->constraintCount, 4) << "the tabs take two rows";
    EXPECT_EQ(Grid("UpgradeRows")->cellSize, Vector2(700, 100));
    for (const char* name : {"RowGunJetRange", "RowGunJetStun", "TabAtom", "BackBtn", "TitleText"}) {
        SCOPED_TRACE(name);
        const UiRect r = RectOf(name);
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LE(r.x + r.width, 720.0f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.y + r.height, 1280.0f);
    }
    // A tab answers where it is drawn upright, and the rows it brings are copied while upright.
    const Color before = Find("TabAtom")->GetComponent<Image>()->color;
    Tap("TabAtom");
    ASSERT_NE(Find("RowAtomDamage"), nullptr);
    EXPECT_NE(Find("TabAtom")->GetComponent<Image>()->color, before) << "the open family's tab is lit";
    EXPECT_EQ(Find("TabGunJet")->GetComponent<Image>()->color, before);
    EXPECT_EQ(IconOf("RowAtomDamage"), "Abilities/Atom");
    EXPECT_EQ(GetRectTransform(*FindDeep(*Find("RowAtomDamage"), "RowName"))->sizeDelta, Vector2(300, 96));

    Turn(1280, 720);
    EXPECT_EQ(Grid("FamilyTabs")->constraintCount, 8);
    EXPECT_EQ(Grid("UpgradeRows")->cellSize, Vector2(1000, 64));
    EXPECT_EQ(GetRectTransform(*FindDeep(*Find("RowAtomDamage"), "RowName"))->sizeDelta, Vector2(500, 60))
        << "a row copied upright goes back to the wide place";
    EXPECT_EQ(GetRectTransform(*Find("BackBtn"))->anchorMin, Vector2(0, 0));
}

TEST_F(PortraitPlacementTest, TheLevelGridTakesSixColumnsUpright) {
    Turn(720, 1280);
    game.Load("LevelSelect");
    game.world.RunFrames(1);
    Turn(720, 1280);
    EXPECT_EQ(Grid("LevelGrid")->constraintCount, 6);
    const UiRect last = RectOf("LevelSlot40");
    EXPECT_LE(last.x + last.width, 720.0f);
    EXPECT_GE(last.y, 0.0f);
    Turn(1280, 720);
    EXPECT_EQ(Grid("LevelGrid")->constraintCount, 10);
}

} // namespace
} // namespace vh
