// The texts and counts the panels show: HUD life, wave and timer, ability cooldowns, the perk grid's rows,
// the endless build-list rule and the pie layout.
#include "ui/UIAbilityButton.h"
#include "ui/UIBuildButton.h"
#include "ui/UIHUD.h"
#include "ui/UIPerkMenu.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vh::test {
namespace {

TEST(HudTexts, LifeWaveAndTimerFormats) {
    EXPECT_EQ(UIHUD::LifeText(18, 20), "18/20");
    EXPECT_EQ(UIHUD::LifeText(7, -1), "7");
    EXPECT_EQ(UIHUD::LifeText(7, 0), "7");
    EXPECT_EQ(UIHUD::WaveText(3, 10), "Wave: 3/10");
    EXPECT_EQ(UIHUD::WaveText(0, 0), "Wave: 0");
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {{75.0f, "Next Wave in 1m"},
                          {60.0f, "Next Wave in 1m"},
                          {59.96f, "Next Wave in 60.0s"},
                          {12.34f, "Next Wave in 12.3s"},
                          {0.0f, ""},
                          {-3.0f, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(UIHUD::TimerText(c.seconds), c.text) << c.seconds;
}

TEST(AbilityTexts, CooldownCountdown) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {{95.0f, "1m"}, {61.0f, "1m"}, {60.0f, "60s"}, {12.2f, "13s"}, {0.4f, "1s"}};
    for (const Case& c : cases)
        EXPECT_EQ(UIAbilityButton::CooldownText(c.seconds), c.text) << c.seconds;
}

TEST(PerkGrid, RowsRoundUp) {
    EXPECT_EQ(UIPerkMenu::RowCount(7, 3), 3);
    EXPECT_EQ(UIPerkMenu::RowCount(6, 3), 2);
    EXPECT_EQ(UIPerkMenu::RowCount(1, 3), 1);
    EXPECT_EQ(UIPerkMenu::RowCount(0, 3), 0);
}

TEST(EndlessBuildList, TowersWithheldByCampaignProgress) {
    struct Case {
        int levelsComplete;
        int withheld;
    };
    const Case cases[] = {{0, 4}, {3, 4}, {4, 3}, {6, 3}, {7, 2}, {9, 2}, {10, 1}, {12, 1}, {14, 1}, {15, 0}, {49, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(UIBuildButton::NumUnlockFor(c.levelsComplete, 9), c.withheld) << c.levelsComplete;
    // Outside the table the count stays as it was.
    EXPECT_EQ(UIBuildButton::NumUnlockFor(50, 2), 2);
    EXPECT_EQ(UIBuildButton::NumUnlockFor(-1, 2), 2);
    // A build list of 7 with "Level 12" as the last unlocked level gives 6 buttons; "Level 3" gives 3.
    EXPECT_EQ(7 - UIBuildButton::NumUnlockFor(12, 0), 6);
    EXPECT_EQ(7 - UIBuildButton::NumUnlockFor(3, 0), 3);
}

} // namespace
} // namespace vh::test

namespace vh::test {
namespace {

TEST(PieMenu, ButtonsSitAroundTheBuildPoint) {
    const Vector3 p{400.0f, 300.0f, 0.0f};
    EXPECT_EQ(UIBuildButton::GetPieMenuPos(1, p, 120.0f, 50.0f), std::vector<Vector3>{p + Vector3(0.0f, 50.0f, 0.0f)});
    EXPECT_EQ(UIBuildButton::GetPieMenuPos(2, p, 120.0f, 50.0f),
              (std::vector<Vector3>{p + Vector3(50.0f, 10.0f, 0.0f), p + Vector3(-50.0f, 10.0f, 0.0f)}));
    std::vector<Vector3> three = UIBuildButton::GetPieMenuPos(3, p, 120.0f, 50.0f);
    ASSERT_EQ(three.size(), 3u);
    const float turns[] = {60.0f, 180.0f, 300.0f};
    for (int i = 0; i < 3; ++i) {
        Vector3 d = three[i] - p;
        EXPECT_NEAR(d.magnitude(), 52.5f, 1e-3f);
        // Angle from straight down, whichever way round the turn goes.
        float angle = std::atan2(d.x, -d.y) * 57.29578f;
        if (angle < 0.0f)
            angle += 360.0f;
        EXPECT_TRUE(std::fabs(angle - turns[i]) < 0.01f || std::fabs(360.0f - angle - turns[i]) < 0.01f)
            << i << ": " << angle;
    }
}

} // namespace
} // namespace vh::test

namespace vh::test {
namespace {

// A canvas of 1280 x 720 and the build bar's button size.
TEST(PieMenu, ABigRingShrinksItsButtonsAndStaysOnScreen) {
    const Vector2 canvas{1280.0f, 720.0f};
    const Vector2 button{92.0f, 84.0f};
    struct Case {
        int count;
        Vector3 point;
    };
    const Case cases[] = {{13, {640.0f, 360.0f, 0.0f}},
                          {13, {40.0f, 60.0f, 0.0f}},
                          {13, {1270.0f, 700.0f, 0.0f}},
                          {7, {100.0f, 650.0f, 0.0f}}};
    for (const Case& c : cases) {
        std::vector<Vector3> points = UIBuildButton::GetPieMenuPos(c.count, c.point, 120.0f, 50.0f);
        const std::vector<Vector3> before = points;
        const float fit = UIBuildButton::FitPieOnScreen(points, button, canvas);
        const Vector2 half = button * (fit * 0.5f);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_GE(points[i].x - half.x, -1e-3f) << c.count << " at " << c.point.x << ", button " << i;
            EXPECT_LE(points[i].x + half.x, canvas.x + 1e-3f) << c.count << " at " << c.point.x << ", button " << i;
            EXPECT_GE(points[i].y - half.y, -1e-3f) << c.count << " at " << c.point.x << ", button " << i;
            EXPECT_LE(points[i].y + half.y, canvas.y + 1e-3f) << c.count << " at " << c.point.x << ", button " << i;
            // The ring keeps its shape: every button moved by the same amount.
            EXPECT_NEAR((points[i] - before[i]).magnitude(), (points[0] - before[0]).magnitude(), 1e-3f);
            if (i > 0) {
                const Vector3 d = points[i] - points[i - 1];
                EXPECT_TRUE(std::fabs(d.x) >= 2.0f * half.x - 1e-3f || std::fabs(d.y) >= 2.0f * half.y - 1e-3f)
                    << "buttons " << i - 1 << " and " << i << " overlap in a ring of " << c.count;
            }
        }
    }
    // A small ring in the middle is left exactly as the rule lays it out.
    std::vector<Vector3> three = UIBuildButton::GetPieMenuPos(3, {640.0f, 360.0f, 0.0f}, 120.0f, 50.0f);
    const std::vector<Vector3> laid = three;
    EXPECT_EQ(UIBuildButton::FitPieOnScreen(three, {40.0f, 40.0f}, canvas), 1.0f);
    EXPECT_EQ(three, laid);
}

// An upright canvas with the two-row top bar, the next wave's list under it and the ability bar at the bottom.
TEST(PieMenu, TheRingStepsOffTheBarsAndTheWaveListByTheShortestWay) {
    const UiRect area{0.0f, 0.0f, 720.0f, 1140.0f};
    const std::vector<UiRect> controls = {
        {0.0f, 1140.0f, 720.0f, 140.0f}, {0.0f, 1000.0f, 300.0f, 140.0f}, {420.0f, 0.0f, 300.0f, 180.0f}};
    const Vector2 button{92.0f, 84.0f};
    struct Case {
        Vector3 spot;
        bool moves;
    };
    const Case cases[] = {
        {{150.0f, 1040.0f, 0.0f}, true}, // under the wave list
        {{600.0f, 150.0f, 0.0f}, true},  // on the ability bar
        {{360.0f, 600.0f, 0.0f}, false}, // in the clear middle
        {{330.0f, 1100.0f, 0.0f}, true}, // by the corner of the list, against the top bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.spot.x)) + ", " + std::to_string(static_cast<int>(c.spot.y)));
        std::vector<Vector3> points = UIBuildButton::GetPieMenuPos(5, c.spot, 120.0f, 50.0f);
        const float fit = UIBuildButton::FitPieOnScreen(points, button, area);
        const std::vector<Vector3> fitted = points;
        const Vector2 size = button * fit;
        const UiRect spot{c.spot.x - 6.0f, c.spot.y - 6.0f, 12.0f, 12.0f};
        ASSERT_TRUE(UIBuildButton::KeepPieClear(points, size, area, controls, spot));
        for (size_t i = 0; i < points.size(); ++i) {
            const UiRect b{points[i].x - size.x * 0.5f, points[i].y - size.y * 0.5f, size.x, size.y};
            EXPECT_GE(b.x, area.x - 0.5f);
            EXPECT_GE(b.y, area.y - 0.5f);
            EXPECT_LE(b.x + b.width, area.x + area.width + 0.5f);
            EXPECT_LE(b.y + b.height, area.y + area.height + 0.5f);
            for (const UiRect& k : controls)
                EXPECT_FALSE(b.x < k.x + k.width && k.x < b.x + b.width && b.y < k.y + k.height && k.y < b.y + b.height)
                    << "button " << i << " covers a control";
            EXPECT_NEAR((points[i] - fitted[i]).magnitude(), (points[0] - fitted[0]).magnitude(), 1e-3f);
        }
        EXPECT_EQ(points != fitted, c.moves);
    }
    // A big ring on a small sideways screen turns its open side to the list instead of leaving the spot.
    const UiRect low{0.0f, 0.0f, 1280.0f, 535.0f};
    const std::vector<UiRect> list = {{10.0f, 343.0f, 380.0f, 186.0f}};
    std::vector<Vector3> ring;
    const Vector3 spot{480.0f, 296.0f, 0.0f};
    const float fit = UIBuildButton::PlacePie(ring, 13, spot, button, low, list);
    ASSERT_EQ(ring.size(), 13u);
    Vector3 centre;
    for (const Vector3& q : ring) {
        const UiRect b{q.x - button.x * fit * 0.5f, q.y - button.y * fit * 0.5f, button.x * fit, button.y * fit};
        EXPECT_FALSE(b.x < list[0].x + list[0].width && list[0].x < b.x + b.width && b.y < list[0].y + list[0].height &&
                     list[0].y < b.y + b.height);
        EXPECT_GE(b.y, -0.5f);
        EXPECT_LE(b.y + b.height, low.height + 0.5f);
        centre = centre + q * (1.0f / 13.0f);
    }
    EXPECT_LT((centre - spot).magnitude(), 120.0f) << "the ring stays round the spot";

    // Nowhere to stand: the ring stays where the fit put it, and says so.
    std::vector<Vector3> points = UIBuildButton::GetPieMenuPos(5, {360.0f, 600.0f, 0.0f}, 120.0f, 50.0f);
    const std::vector<Vector3> fitted = points;
    EXPECT_FALSE(UIBuildButton::KeepPieClear(points, button, area, {area}, {}));
    EXPECT_EQ(points, fitted);
}

} // namespace
} // namespace vh::test
