// The ground markers: the tile marker's colour by tile status, the range disc and the cone of directional
// towers, the drag-and-drop phase and the removal of the selected tower.
#include "ui/IndicatorControl.h"

#include "building/PlatformTD.h"
#include "core/MeaningColours.h"
#include "platform/DisplayState.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "ui/LevelUiFixture.h"
#include "waves/SpawnManager.h"

namespace vh::test {
namespace {

// Calls IndicatorControl's static functions on a loaded level and reads back the marker objects of
// its single instance: whether they show, where they lie and which colour they wear. Some tests
// hand it a BuildInfo made on the spot, others build, sell or tap towers, so the callers of those
// functions are exercised too. Shown treats an empty reference like a switched-off object and
// looks at the object's own flag, not at its parents'.
struct IndicatorControlTest : LevelUiFixture {
    IndicatorControl& ic() { return *IndicatorControl::instance; }
    static bool Shown(const Ref<SceneObject>& o) { return o && o->activeSelf(); }
};

TEST_F(IndicatorControlTest, TheTileMarkerTakesItsColourFromTheTileStatus) {
    ASSERT_NE(IndicatorControl::instance, nullptr);
    struct Case {
        _TileStatus status;
        bool buildable;
    };
    // Of these statuses only Available takes a tower. The other three share the blocked colour and
    // the cross.
    const Case cases[] = {
        {_TileStatus::Available, true},
        {_TileStatus::Unavailable, false},
        {_TileStatus::Blocked, false},
        {_TileStatus::NotInBuildPhase, false},
    };
    SceneObject* cross = nullptr;
    // The cross is found by its object name, so renaming that object stops the test at the
    // assertion below, before a case runs.
    g.world.ForEachObject([&](SceneObject& o) {
        if (o.name == "BlockedCross")
            cross = &o;
    });
    ASSERT_NE(cross, nullptr);
    // The palette changes under a shown marker; the next hover uses it.
    for (ColourPalette palette : {ColourPalette::Standard, ColourPalette::Deuteranopia, ColourPalette::Tritanopia}) {
        DisplayRequest request;
        request.palette = palette;
        DisplayState::Of(g.world).Request(request);
        // A frame passes between the request and the first case, so the new palette is in force
        // when the marker is set.
        Frames(1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ColourPaletteName(palette)) + " " + std::to_string(static_cast<int>(c.status)));
            BuildInfo info;
            info.status = c.status;
            info.position = {3.0f, 0.0f, 4.0f};
            IndicatorControl::SetBuildTileIndicator(info);
            EXPECT_TRUE(Shown(ic().indicatorSelectedObj));
            // The hue of the status; the mark keeps its own slight transparency.
            Color shown = ic().indicatorSelectedRenderer->material().GetColor("_Color");
            shown.a = 1.0f;
            EXPECT_EQ(shown,
                      MeaningColours::Of(palette, c.buildable ? ColourRole::BuildableTile : ColourRole::BlockedTile));
            // The shape says it too: a cross on every tile that takes no tower.
            EXPECT_EQ(cross->activeInHierarchy(), !c.buildable);
            // Over the point, on the ground or pad under it.
            EXPECT_EQ(ic().indicatorSelected->position().x, info.position.x);
            EXPECT_EQ(ic().indicatorSelected->position().z, info.position.z);
        }
    }
    // One colour is pinned to a literal. The checks above take their expected value from
    // MeaningColours itself and would not notice a wrong entry there.
    EXPECT_EQ(MeaningColours::Of(ColourPalette::Standard, ColourRole::BuildableTile), (Color{0.0f, 1.0f, 0.0f, 1.0f}));
    BuildInfo none;
    // Without a platform there is no tile to mark, so the marker disappears instead of turning to
    // the blocked colour.
    none.status = _TileStatus::NoPlatform;
    IndicatorControl::SetBuildTileIndicator(none);
    EXPECT_FALSE(Shown(ic().indicatorSelectedObj));
}

// The tile and cursor marks lie on the pad's top face as flat marks (a faint fill and corner brackets in
// the tile's status colour), never as a block floating over it.
TEST_F(IndicatorControlTest, TheTileAndCursorMarksLieFlatOnThePadTop) {
    // The check takes a screen point, so the pad's world position is projected first. A real
    // result is needed here because the pad is measured through its platform.
    const BuildInfo info = BuildManager::CheckBuildPoint({ScreenOf(kWestPad).x, ScreenOf(kWestPad).y, 0.0f}, -1);
    ASSERT_EQ(info.status, _TileStatus::Available);
    ASSERT_NE(info.platform, nullptr);
    const Transform& pad = info.platform->transform();
    // Half the scaled height above the centre is the top face, provided the pad's shape is one
    // unit high and centred: at y 0 with a y scale of 1 the top is at 0.5.
    const float top = pad.position().y + 0.5f * pad.lossyScale().y;
    ASSERT_GT(top, info.position.y) << "tile centres sit inside the pad";
    // Only the cursor is placed here. The loop also expects the tile marker to be active, so that
    // one must already be up from the steps above.
    IndicatorControl::SetIndicatorCursor(info.position, pad.rotation());
    for (Transform* marker : {ic().indicatorSelected.Get(), ic().indicatorCursor.Get()}) {
        ASSERT_NE(marker, nullptr);
        SCOPED_TRACE(marker->sceneObject().name);
        EXPECT_TRUE(marker->sceneObject().activeSelf());
        int drawn = 0;
        for (MeshRenderer* r : marker->sceneObject().GetComponentsInChildren<MeshRenderer>(false)) {
            // Disabled renderers draw nothing and the bars of the cross are no part of the flat
            // mark, so neither counts towards the two parts expected.
            if (!r->enabled() || r->sceneObject().name == "BlockedCrossBar")
                continue;
            ++drawn;
            // Every drawn part sits within a few hundredths over the top face, and is thin.
            Vector3 min, max;
            r->mesh().Bounds(min, max);
            // The corners of the mesh bounds are taken to world space. A turned part may swap
            // which of them is lower, hence the min and max of the pair in the checks.
            const Vector3 lo = r->transform().TransformPoint(min);
            const Vector3 hi = r->transform().TransformPoint(max);
            EXPECT_GE(std::min(lo.y, hi.y), top - 0.01f) << r->sceneObject().name;
            EXPECT_LE(std::max(lo.y, hi.y), top + 0.05f) << r->sceneObject().name;
        }
        EXPECT_EQ(drawn, 2) << "a fill and the brackets";
    }
    // The cursor's fill takes the buildable tint; its brackets the cursor colour.
    const ColourPalette palette = MeaningColours::Current(g.world);
    for (Transform* child : ic().indicatorCursor->children()) {
        auto* r = child->sceneObject().GetComponent<MeshRenderer>();
        if (!r || !r->enabled())
            continue;
        Color want = MeaningColours::Of(palette, child->sceneObject().name == "MarkFill" ? ColourRole::BuildableTile
                                                                                         : ColourRole::Cursor);
        // The alpha is copied from the material itself, so the comparison covers the hue alone.
        want.a = r->material().color().a;
        EXPECT_EQ(r->material().color(), want) << child->sceneObject().name;
    }
}

TEST_F(IndicatorControlTest, TheRangeDiscFollowsThePaletteAndKeepsItsTransparency) {
    UnitTower* cannon = Build(2, kWestPad);
    IndicatorControl::ShowTowerRangeIndicator(cannon);
    ASSERT_TRUE(Shown(ic().rangeIndicatorObj));
    MeshRenderer* disc = ic().rangeIndicatorObj->GetComponentInChildren<MeshRenderer>(true);
    ASSERT_NE(disc, nullptr);
    // Read before the palette changes, so that the last check can tell whether the recolouring
    // kept the transparency.
    const float authoredAlpha = disc->material().color().a;
    EXPECT_LT(authoredAlpha, 1.0f) << "the disc is drawn see-through";
    DisplayRequest request;
    request.palette = ColourPalette::Protanopia;
    DisplayState::Of(g.world).Request(request);
    // The range is not shown a second time here. The disc has to pick up the palette by itself,
    // unlike the tile marker, which waits for the next hover.
    Frames(1);
    Color want = MeaningColours::Of(ColourPalette::Protanopia, ColourRole::Range);
    want.a = authoredAlpha;
    EXPECT_EQ(disc->material().color(), want) << "a shown disc changes at once";
}

TEST_F(IndicatorControlTest, ResourceAndBlockTowersShowNoRangeAndClearThePreviousOne) {
    // Build-list positions of the play-test level: cannon 2, mint 8, barricade 10.
    UnitTower* cannon = Build(2, kWestPad);
    // Resource towers are built once the waves have begun.
    SpawnManager::Spawn();
    UnitTower* mint = Build(8, kEastPad);
    UnitTower* barricade = Build(10, kWestPadCorner);
    for (UnitTower* plain : {mint, barricade}) {
        // The cannon's range is put up again in each round, so a hidden disc afterwards proves
        // that the plain tower cleared it.
        IndicatorControl::ShowTowerRangeIndicator(cannon);
        ASSERT_TRUE(Shown(ic().rangeIndicatorObj));
        IndicatorControl::ShowTowerRangeIndicator(plain);
        EXPECT_FALSE(Shown(ic().rangeIndicatorObj)) << plain->unitName;
        EXPECT_FALSE(Shown(ic().rangeIndicatorConeObj)) << plain->unitName;
        EXPECT_FALSE(Shown(ic().indicatorSelectedObj)) << plain->unitName;
        // The tower is forgotten too, so the control does not go on pointing at the cannon whose
        // range it has just hidden.
        EXPECT_EQ(ic().currentTower.Get(), nullptr);
    }
}

TEST_F(IndicatorControlTest, TheDiscIsTwiceTheRangeAndADirectionalTowerShowsATurnedCone) {
    UnitTower* cannon = Build(2, kWestPad);
    IndicatorControl::ShowTowerRangeIndicator(cannon);
    const float range = cannon->GetRange();
    // The scale is a diameter: x and z are twice the range while the height stays 1.
    EXPECT_EQ(ic().rangeIndicator->localScale(), Vector3(2.0f * range, 1.0f, 2.0f * range));
    // The disc hangs under the tower it describes. The selling test checks that it is taken back
    // when that tower goes.
    EXPECT_EQ(ic().rangeIndicator->parent(), &cannon->transform());
    EXPECT_FALSE(Shown(ic().rangeIndicatorConeObj));

    cannon->directionalTargeting = true;
    cannon->dirScanAngle = 30.0f;
    // The range is written to every stat block, so it is 10 whichever block the tower reads.
    for (UnitStat& s : cannon->stats)
        s.range = 10.0f;
    // Showing the same tower again must swap the disc for the cone and not leave both up.
    IndicatorControl::ShowTowerRangeIndicator(cannon);
    EXPECT_TRUE(Shown(ic().rangeIndicatorConeObj));
    EXPECT_FALSE(Shown(ic().rangeIndicatorObj));
    EXPECT_EQ(ic().rangeIndicatorCone->localScale(), Vector3(20.0f, 1.0f, 20.0f));
    // The cone's turn is a local yaw equal to dirScanAngle. It is compared as an angle, which
    // leaves room for rounding in the quaternions.
    EXPECT_LT(Quaternion::Angle(ic().rangeIndicatorCone->localRotation(), Quaternion::Euler(0.0f, 30.0f, 0.0f)), 0.01f);
    EXPECT_TRUE(Shown(ic().indicatorSelectedObj));
}

TEST_F(IndicatorControlTest, DuringDragAndDropTheTileMarkerHidesAndTheCursorStays) {
    BuildInfo info;
    info.position = {1.0f, 0.0f, 1.0f};
    // The status keeps its default. The test only needs a visible marker to start from, which the
    // next line makes sure of.
    IndicatorControl::SetBuildTileIndicator(info);
    ASSERT_TRUE(Shown(ic().indicatorSelectedObj));
    IndicatorControl::SetIndicatorCursor({2.0f, 0.0f, 2.0f}, Quaternion::identity());
    ASSERT_TRUE(Shown(ic().indicatorCursorObj));

    IndicatorControl::SetDragNDropPhase(true);
    EXPECT_FALSE(Shown(ic().indicatorSelectedObj));
    IndicatorControl::SetIndicatorCursor({6.0f, 0.0f, 6.0f}, Quaternion::identity());
    // The call made during the phase had no effect: the cursor is still at x 2, not 6.
    EXPECT_EQ(ic().indicatorCursor->position().x, 2.0f);

    IndicatorControl::SetDragNDropPhase(false);
    // The same call as before now moves the cursor, so the freeze ends with the phase.
    IndicatorControl::SetIndicatorCursor({6.0f, 0.0f, 6.0f}, Quaternion::identity());
    EXPECT_EQ(ic().indicatorCursor->position().x, 6.0f);
    EXPECT_EQ(ic().indicatorCursor->position().z, 6.0f);
}

TEST_F(IndicatorControlTest, SellingTheSelectedTowerRemovesItsRangeButSellingAnotherDoesNot) {
    UnitTower* shown = Build(2, kWestPad);
    // Both towers are of the same kind, so only their identity can tell the control which sale
    // concerns it.
    UnitTower* other = Build(2, kEastPad);
    IndicatorControl::ShowTowerRangeIndicator(shown);
    other->Sell();
    // A sold tower does not leave at once. The wait lets the sale finish, so the range is checked
    // after the other tower has gone.
    g.Run(3.0f);
    EXPECT_TRUE(Shown(ic().rangeIndicatorObj));
    EXPECT_EQ(ic().currentTower.Get(), shown);

    shown->Sell();
    g.Run(3.0f);
    EXPECT_FALSE(Shown(ic().rangeIndicatorObj));
    EXPECT_EQ(ic().currentTower.Get(), nullptr);
    // The marker went back under the control instead of leaving with the tower.
    EXPECT_EQ(ic().rangeIndicator->parent(), &ic().transform());
}

TEST_F(IndicatorControlTest, SelectingByTapShowsTheRangeAndTappingAwayClearsIt) {
    UnitTower* cannon = Build(2, kWestPad);
    // No call to the control here: the tap has to select the tower, and the selection has to bring
    // up the range.
    Tap(ScreenOf(cannon->transform().position()));
    EXPECT_EQ(ic().currentTower.Get(), cannon);
    EXPECT_TRUE(Shown(ic().rangeIndicatorObj));
    // The corner is a free tile of its own, so this tap does not hit the cannon again.
    Tap(ScreenOf(kWestPadCorner));
    EXPECT_FALSE(Shown(ic().rangeIndicatorObj));
}

} // namespace
} // namespace vh::test
