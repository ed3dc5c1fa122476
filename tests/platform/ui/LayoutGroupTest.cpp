// Horizontal and grid layout groups.
#include "UiTestScene.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"

#include <set>

namespace vh::test {
namespace {

// A 400 x 400 container at the canvas's bottom-left corner with n children of 50 x 30.
template <typename Group> Group* MakeContainer(UiScene& ui, int children, std::vector<RectTransform*>& out) {
    // The five pairs are minimum anchor, maximum anchor, pivot, anchored position and size. With
    // the first four at zero, the box's world rectangle starts at (0, 0).
    RectTransform* box = ui.Element("Box", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400}});
    // Items are created before the group is added, and out keeps them in sibling order, which is
    // the order of layout.
    for (int i = 0; i < children; ++i)
        out.push_back(
            ui.Element("Item" + std::to_string(i + 1), &box->transform(), {{}, {}, {0.5f, 0.5f}, {}, {50, 30}}));
    return box->sceneObject().AddComponent<Group>();
}

TEST(GridLayoutGroup, SevenItemsInThreeColumnsMakeThreeRows) {
    UiScene ui;
    std::vector<RectTransform*> items;
    auto* grid = MakeContainer<GridLayoutGroup>(ui, 7, items);
    grid->cellSize = {100, 50};
    grid->spacing = {10, 5};
    // The first value is the left padding and the third the top, as the expected positions below
    // show.
    grid->padding = {20, 0, 10, 0};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    ui.world.RunFrames(1);

    EXPECT_EQ(grid->columnCount(), 3);
    // Seven items in threes fill two rows and leave one item for a third.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_FLOAT_EQ(grid->preferredHeight(), 10 + 3 * 50 + 2 * 5);
    std::set<float> rows;
    // World y grows upwards, so later rows have smaller values. Item 4 is in column 1 of row 1: x
    // = 20 + 110 = 130 and y = 400 - 10 - 50 - 55 = 285. Its own 50 x 30 size gives way to the
    // cell's 100 x 50.
    for (int i = 0; i < 7; ++i) {
        UiRect r = items[static_cast<size_t>(i)]->GetWorldRect();
        rows.insert(r.y);
        // Row by row from the top-left, inside the padding.
        ExpectRect(r, 20.0f + static_cast<float>(i % 3) * 110.0f,
                   400.0f - 10.0f - 50.0f - static_cast<float>(i / 3) * 55.0f, 100, 50);
    }
    EXPECT_EQ(rows.size(), 3u);
}

TEST(GridLayoutGroup, AddedAndDeactivatedChildrenAreLaidOutAgain) {
    UiScene ui;
    std::vector<RectTransform*> items;
    auto* grid = MakeContainer<GridLayoutGroup>(ui, 3, items);
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    ui.world.RunFrames(1);
    EXPECT_EQ(grid->rowCount(), 2);
    // An inactive child takes no cell. Two items remain and fit in one row, and the second moves
    // into the first cell, whose bottom edge is at 400 - 100 = 300 with the default cell size.
    items[0]->sceneObject().SetActive(false);
    ui.world.RunFrames(1);
    EXPECT_EQ(grid->rowCount(), 1);
    ExpectRect(items[1]->GetWorldRect(), 0, 300, 100, 100);
    // With these two there are four active children, which need two rows again.
    ui.Element("Late", &grid->transform(), {{}, {}, {0.5f, 0.5f}, {}, {10, 10}});
    ui.Element("Later", &grid->transform(), {{}, {}, {0.5f, 0.5f}, {}, {10, 10}});
    ui.world.RunFrames(1);
    EXPECT_EQ(grid->rowCount(), 2);
}

TEST(HorizontalLayoutGroup, RowWithSpacingPaddingAndAlignment) {
    // firstX is the left edge of the first item and y the bottom edge of the row. Centred, they
    // are 10 + 105 = 115 and 185; at the lower right, 220 and 10.
    struct Case {
        UiTextAnchor alignment;
        float firstX;
        float y;
    };
    // Three 50-wide items with spacing 10 are 170 wide; the box is 400 x 400 with padding 10 all round.
    const Case cases[] = {
        {UiTextAnchor::UpperLeft, 10, 400 - 10 - 30},
        {UiTextAnchor::MiddleCenter, 10 + (380 - 170) / 2.0f, 185},
        {UiTextAnchor::LowerRight, 10 + 380 - 170, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        UiScene ui;
        std::vector<RectTransform*> items;
        auto* row = MakeContainer<HorizontalLayoutGroup>(ui, 3, items);
        row->spacing = 10;
        row->padding = {10, 10, 10, 10};
        row->childAlignment = c.alignment;
        ui.world.RunFrames(1);
        // Each step is 60, a width of 50 plus 10 of spacing. Unlike the grid, the row leaves the
        // items at 50 x 30.
        for (int i = 0; i < 3; ++i)
            ExpectRect(items[static_cast<size_t>(i)]->GetWorldRect(), c.firstX + 60.0f * static_cast<float>(i), c.y, 50,
                       30);
        // 170 for the items and gaps plus 10 of padding on both sides; alignment has no part in
        // it.
        EXPECT_FLOAT_EQ(row->preferredWidth(), 190);
    }
}

TEST(HorizontalLayoutGroup, DisabledGroupLeavesChildrenWhereTheyAre) {
    UiScene ui;
    std::vector<RectTransform*> items;
    auto* row = MakeContainer<HorizontalLayoutGroup>(ui, 2, items);
    ui.world.RunFrames(1);
    ExpectRect(items[1]->GetWorldRect(), 50, 370, 50, 30);
    row->SetEnabled(false);
    // The group has moved the item's anchor to the top-left corner of the box. With the pivot at
    // the item's centre, (300, -200) therefore puts its left edge at 300 - 25 = 275 and its bottom
    // edge at 400 - 200 - 15 = 185.
    items[1]->SetAnchoredPosition({300, -200});
    // Several frames pass to show that a disabled group does not pull the item back.
    ui.world.RunFrames(3);
    UiRect moved = items[1]->GetWorldRect();
    EXPECT_NEAR(moved.x, 275, 1e-3f);
    EXPECT_NEAR(moved.y, 185, 1e-3f);
    // Enabling it again puts the child back in the row at once.
    row->SetEnabled(true);
    ExpectRect(items[1]->GetWorldRect(), 50, 370, 50, 30);
}

} // namespace
} // namespace vh::test
